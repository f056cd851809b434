/*
 * Turns SVG colour and paint text into Rgba and Paint values. parseColor trims and lower-cases the
 * text, then dispatches on its form: a leading '#' goes to parseHex, an rgb( or rgba( prefix goes
 * to parseFunctional, and anything else goes to the name table. hexOf normalises every result to
 * "#rrggbb" with a separate alpha. resolvePaint adds the keywords and url() references on top,
 * using the inherited paint, current colour and gradient map from a PaintContext, and reports
 * through PaintNote which fallback it took.
 */
#include "engine/vector/svg_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/vector/svg_number.h"

namespace kp {
namespace {

struct NamedColor {
  const char* name;
  const char* hex;
};

// The lookup is an exact match on the lower-cased text, so any name missing here, chartreuse for
// one, is an unknown colour.
constexpr NamedColor kNames[] = {
    {"black", "#000000"},     {"white", "#ffffff"},     {"red", "#ff0000"},       {"lime", "#00ff00"},
    {"green", "#008000"},     {"blue", "#0000ff"},      {"yellow", "#ffff00"},    {"cyan", "#00ffff"},
    {"aqua", "#00ffff"},      {"magenta", "#ff00ff"},   {"fuchsia", "#ff00ff"},   {"gray", "#808080"},
    {"grey", "#808080"},      {"silver", "#c0c0c0"},    {"maroon", "#800000"},    {"olive", "#808000"},
    {"navy", "#000080"},      {"purple", "#800080"},    {"teal", "#008080"},      {"orange", "#ffa500"},
    {"pink", "#ffc0cb"},      {"brown", "#a52a2a"},     {"gold", "#ffd700"},      {"indigo", "#4b0082"},
    {"violet", "#ee82ee"},    {"darkgray", "#a9a9a9"},  {"darkgrey", "#a9a9a9"},  {"lightgray", "#d3d3d3"},
    {"lightgrey", "#d3d3d3"}, {"darkblue", "#00008b"},  {"darkred", "#8b0000"},   {"darkgreen", "#006400"},
    {"crimson", "#dc143c"},   {"coral", "#ff7f50"},     {"salmon", "#fa8072"},    {"tomato", "#ff6347"},
    {"beige", "#f5f5dc"},     {"ivory", "#fffff0"},     {"khaki", "#f0e68c"},     {"tan", "#d2b48c"},
    {"turquoise", "#40e0d0"}, {"skyblue", "#87ceeb"},   {"royalblue", "#4169e1"}, {"steelblue", "#4682b4"},
    {"slategray", "#708090"}, {"whitesmoke", "#f5f5f5"},
};

[[nodiscard]] std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

[[nodiscard]] int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[nodiscard]] std::string hexOf(const std::array<int, 3>& rgb) {
  static const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (int v : rgb) {
    // Each value must be in 0..255 to fit two hex digits; both callers keep it there.
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

std::optional<Rgba> parseHex(std::string_view s) {
  // Only reached with s starting with '#', which parseColor checks.
  const std::string_view h = s.substr(1);
  if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return std::nullopt;
  for (char c : h)
    if (hexDigit(c) < 0) return std::nullopt;
  const bool shortForm = h.size() <= 4;
  auto channel = [&](size_t i) {
    // In the short form, multiplying by 17 repeats the digit: 'a' is 10*17 = 170 = 0xaa. The long
    // form reads digit pairs instead.
    return shortForm ? hexDigit(h[i]) * 17 : hexDigit(h[2 * i]) * 16 + hexDigit(h[2 * i + 1]);
  };
  Rgba out{hexOf({channel(0), channel(1), channel(2)}), 1};
  // The fourth channel is scaled by 1/255: "80" gives 128/255, about 0.502.
  if (h.size() == 4 || h.size() == 8) out.alpha = channel(3) / 255.0;
  return out;
}

// rgb(...) / rgba(...): three numbers or percentages, then an optional alpha after "," or "/".
std::optional<Rgba> parseFunctional(std::string_view s) {
  const size_t open = s.find('(');
  if (open == std::string_view::npos || s.back() != ')') return std::nullopt;
  // The body excludes the '(' and the final ')'.
  const std::string_view body = s.substr(open + 1, s.size() - open - 2);
  std::array<int, 3> rgb{};
  double alpha = 1;
  size_t pos = 0;
  // A '/' is accepted only before the alpha value.
  auto skipSeparators = [&](bool allowSlash, bool& sawSlash) {
    while (pos < body.size() && (isSpace(body[pos]) || body[pos] == ',' || (allowSlash && body[pos] == '/'))) {
      if (body[pos] == '/') sawSlash = true;
      ++pos;
    }
  };
  for (int i = 0; i < 4; ++i) {
    bool slash = false;
    if (i > 0) skipSeparators(i == 3, slash);
    else skipSeparators(false, slash);
    // Running out after three numbers is fine, since alpha is optional; running out any earlier
    // fails.
    if (pos >= body.size()) {
      if (i == 3) break;
      return std::nullopt;
    }
    double v = 0;
    if (!scanNumber(body, pos, v)) return std::nullopt;
    const bool percent = pos < body.size() && body[pos] == '%';
    if (percent) ++pos;
    if (i < 3) {
      const double c = percent ? v * 255 / 100 : v;
      // A percentage is scaled to 255, then clamped and rounded half up: 50% gives 127.5, which
      // becomes 128.
      rgb[i] = static_cast<int>(std::floor(std::clamp(c, 0.0, 255.0) + 0.5));
    } else {
      alpha = std::clamp(percent ? v / 100 : v, 0.0, 1.0);
    }
  }
  bool slash = false;
  skipSeparators(false, slash);
  // After the fourth number only separators may remain, so "rgb(1,2,3,4,5)" fails here.
  if (pos != body.size()) return std::nullopt;
  // "rgba(0, 0, 255, 0.5)" gives {"#0000ff", 0.5}.
  return Rgba{hexOf(rgb), alpha};
}

}  // namespace

std::optional<Rgba> parseColor(std::string_view text) {
  // Lower-casing makes hex digits, function names and colour names case-insensitive.
  const std::string s = lower(trimSpace(text));
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') return parseHex(s);
  if (s.rfind("rgb(", 0) == 0 || s.rfind("rgba(", 0) == 0) return parseFunctional(s);
  for (const auto& n : kNames)
    if (s == n.name) return Rgba{n.hex, 1};
  return std::nullopt;
}

std::optional<std::string> paintReference(std::string_view value) {
  const std::string_view raw = trimSpace(value);
  if (lower(raw.substr(0, 4)) != "url(") return std::nullopt;
  const size_t hash = raw.find('#'), close = raw.find(')');
  if (hash == std::string_view::npos || close == std::string_view::npos || hash > close) return std::nullopt;
  return std::string(trimSpace(raw.substr(hash + 1, close - hash - 1)));
}

Paint resolvePaint(std::string_view value, const PaintContext& context, PaintNote& note) {
  note = PaintNote::none;
  const std::string v = lower(trimSpace(value));
  // An empty value or inherit keeps the parent's paint.
  if (v.empty() || v == "inherit") return context.inherited;
  if (v == "none" || v == "transparent") return Paint{true, {}};
  if (v == "currentcolor") return Paint{false, context.currentColor};
  if (v.rfind("url(", 0) == 0) {
    if (const std::optional<std::string> id = paintReference(value)) {
      const auto it = context.gradientStops.find(*id);
      if (it != context.gradientStops.end()) {
        note = PaintNote::gradient;
        // A known gradient becomes its first stop's colour, alpha included.
        return Paint{false, it->second};
      }
    }
    // A default Paint is black, not none, so an unresolved reference still fills with black.
    note = PaintNote::reference;
    return Paint{};
  }
  if (auto c = parseColor(v)) return Paint{false, *c};
  note = PaintNote::unknownColor;
  return Paint{};
}

std::optional<double> parseFraction(std::string_view text) {
  text = trimSpace(text);
  const bool percent = !text.empty() && text.back() == '%';
  double v = 0;
  if (!parseWholeNumber(percent ? text.substr(0, text.size() - 1) : text, v)) return std::nullopt;
  // "50%" gives 0.5, "2" clamps to 1 and "-1" clamps to 0.
  return std::clamp(percent ? v / 100 : v, 0.0, 1.0);
}

}  // namespace kp
