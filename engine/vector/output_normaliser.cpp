/*
 * Checks tracer SVG text against a narrow shape and rewrites it as a fixed-format file. parse
 * strips the XML preamble and requires an <svg> root with positive width and height. It then reads
 * a flat run of self-closed <path> elements and single-level <g> groups, folding translations into
 * each path's data and resolving fills to six-digit lower-case hex. Anything else throws
 * UserError. normaliseTracerSvg then compacts each path, drops those that only move or close,
 * optionally snaps fills to the nearest palette colour, and counts paths, distinct fills, commands
 * and bytes.
 */
#include "engine/vector/output_normaliser.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/core/error.h"
#include "engine/vector/path_compact.h"
#include "engine/vector/path_tokens.h"
#include "engine/vector/svg_number.h"
#include "engine/vector/xml_preamble.h"

namespace kp {
namespace {

constexpr const char* kUnexpected = "conteúdo inesperado na saída do motor";

struct TracedPath {
  std::string d, fill;
};

struct Attr {
  std::string name, value;
};

[[nodiscard]] bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
[[nodiscard]] bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
[[nodiscard]] int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads name="value" pairs with optional whitespace until the end of s. Only double quotes are
// accepted, a value holding < or > is refused, and a repeated name throws. Blank input gives no
// attributes.
std::vector<Attr> parseAttributes(std::string_view s) {
  std::vector<Attr> out;
  size_t p = 0;
  for (;;) {
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size()) return out;
    const size_t start = p;
    if (!isNameStart(s[p])) throw UserError("atributos mal formados");
    while (p < s.size() && isNameChar(s[p])) ++p;
    std::string name(s.substr(start, p - start));
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size() || s[p] != '=') throw UserError("atributos mal formados");
    ++p;
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size() || s[p] != '"') throw UserError("atributos mal formados");
    const size_t close = s.find('"', p + 1);
    if (close == std::string_view::npos) throw UserError("atributos mal formados");
    const std::string_view value = s.substr(p + 1, close - p - 1);
    if (value.find_first_of("<>") != std::string_view::npos) throw UserError("atributos mal formados");
    for (const Attr& a : out)
      if (a.name == name) throw UserError("atributo repetido: " + name);
    out.push_back({std::move(name), std::string(value)});
    p = close + 1;
  }
}

// "#abc" or "#aabbcc" as "#aabbcc" in lower case; empty when it is neither.
std::string expandFill(std::string_view v) {
  // Example: "#ABC" becomes "#aabbcc"; a named colour or "#0000" gives empty, which callers turn
  // into an error.
  if (v.empty() || v[0] != '#' || (v.size() != 4 && v.size() != 7)) return {};
  std::string out = "#";
  for (char c : v.substr(1)) {
    if (hexValue(c) < 0) return {};
    const char l = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    out += l;
    if (v.size() == 4) out += l;
  }
  return out;
}

// translate(x[,| ]y) with y defaulting to 0.
std::pair<double, double> parseTranslate(std::string_view t) {
  // Accepts translate(3), translate(3,4) and translate(3 4). Anything after the second number, or
  // a second number that fails to scan, throws.
  t = trimSpace(t);
  constexpr std::string_view head = "translate(";
  if (t.substr(0, head.size()) != head || t.back() != ')') throw UserError("transformação inesperada");
  const std::string_view body = t.substr(head.size(), t.size() - head.size() - 1);
  size_t p = 0;
  double x = 0, y = 0;
  if (!scanNumber(body, p, x)) throw UserError("transformação inesperada");
  size_t q = p;
  while (q < body.size() && (isSpace(body[q]) || body[q] == ',')) ++q;
  if (q < body.size()) {
    if (!scanNumber(body, q, y) || q != body.size()) throw UserError("transformação inesperada");
  }
  return {x, y};
}

// Screens only the character set of d (command letters, digits, signs, dots, commas, whitespace,
// exponents), not its grammar.
bool validPathCharacters(std::string_view d) {
  for (char c : d)
    if (!isPathCommand(c) && !(c >= '0' && c <= '9') && c != '.' && c != ',' && !isSpace(c) && c != '+' &&
        c != '-' && c != 'e' && c != 'E')
      return false;
  return true;
}

double rootSize(const std::vector<Attr>& attrs, const char* name) {
  for (const Attr& a : attrs) {
    if (a.name != name) continue;
    double v = 0;
    size_t p = 0;
    // Only the first attribute of that name is read, and duplicates were already refused. The
    // value must be a bare positive number, so "800px", "0" or a missing attribute all throw.
    if (scanNumber(a.value, p, v) && p == a.value.size() && v > 0) return v;
    break;
  }
  throw UserError("dimensões inválidas na saída do motor");
}

struct Parsed {
  double width = 0, height = 0;
  std::vector<TracedPath> paths;
};

// Without the XML declaration and comments, trimmed.
std::string stripPreamble(std::string_view text) { return std::string(trimSpace(stripXmlPreamble(text))); }

Parsed parse(std::string_view input) {
  const std::string text = stripPreamble(input);
  const std::string_view s = text;
  constexpr std::string_view close = "</svg>";
  const size_t rootEnd = s.find('>');
  // The root must begin with "<svg" plus whitespace, end with "</svg>", and close its start tag
  // before that end; "<svg>" with no attributes fails here.
  if (s.substr(0, 4) != "<svg" || s.size() < 5 || !isSpace(s[4]) || rootEnd == std::string_view::npos ||
      s.size() < close.size() || s.substr(s.size() - close.size()) != close || rootEnd + 1 > s.size() - close.size())
    throw UserError("saída do motor sem raiz <svg> reconhecível");
  const std::vector<Attr> rootAttrs = parseAttributes(s.substr(4, rootEnd - 4));
  for (const Attr& a : rootAttrs) {
    if (a.name != "version" && a.name != "xmlns" && a.name != "width" && a.name != "height")
      throw UserError("atributo inesperado no <svg>: " + a.name);
    if (a.name == "xmlns" && a.value != "http://www.w3.org/2000/svg") throw UserError("namespace inesperado");
  }
  Parsed out;
  out.width = rootSize(rootAttrs, "width");
  out.height = rootSize(rootAttrs, "height");
  // Everything between the root's start tag and </svg>; the loop consumes it one tag at a time,
  // each tag ending at its first '>'.
  const std::string_view body = s.substr(rootEnd + 1, s.size() - close.size() - rootEnd - 1);
  bool groupOpen = false;
  std::string groupFill;
  double groupX = 0, groupY = 0;
  size_t p = 0;
  for (;;) {
    while (p < body.size() && isSpace(body[p])) ++p;
    if (p >= body.size()) break;
    const std::string_view rest = body.substr(p);
    auto tagNamed = [&](std::string_view name) {
      // A name matches only when followed by whitespace, '>', '/' or the end, so "<gx" is not a
      // group.
      return rest.substr(0, name.size()) == name &&
             (rest.size() == name.size() || isSpace(rest[name.size()]) || rest[name.size()] == '>' || rest[name.size()] == '/');
    };
    const size_t gt = rest.find('>');
    if (gt == std::string_view::npos) throw UserError(kUnexpected);
    if (tagNamed("</g")) {
      if (!trimSpace(rest.substr(3, gt - 3)).empty()) throw UserError(kUnexpected);
      if (!groupOpen) throw UserError("</g> sem grupo aberto");
      groupOpen = false;
    } else if (tagNamed("<g")) {
      // Refusing self-closed and nested groups keeps at most one group open, whose fill and offset
      // are reset here for each group.
      if (groupOpen || rest[gt - 1] == '/') throw UserError("grupo aninhado ou vazio na saída do motor");
      groupFill.clear();
      groupX = groupY = 0;
      for (const Attr& a : parseAttributes(rest.substr(2, gt - 2))) {
        if (a.name == "fill") {
          groupFill = expandFill(a.value);
          if (groupFill.empty()) throw UserError("cor de preenchimento inválida");
        } else if (a.name == "transform") {
          std::tie(groupX, groupY) = parseTranslate(a.value);
        } else {
          throw UserError("atributo inesperado em <g>: " + a.name);
        }
      }
      groupOpen = true;
    } else if (tagNamed("<path")) {
      if (rest[gt - 1] != '/') throw UserError("<path> sem fechamento");
      // A path starts with the open group's fill, and its own fill attribute overrides it. gt - 6
      // below stops before the closing '/'.
      std::string d, fill = groupOpen ? groupFill : std::string{};
      double x = 0, y = 0;
      for (const Attr& a : parseAttributes(rest.substr(5, gt - 6))) {
        if (a.name == "d") {
          if (!validPathCharacters(a.value)) throw UserError("dados de caminho inválidos");
          d = a.value;
        } else if (a.name == "fill") {
          fill = expandFill(a.value);
          if (fill.empty()) throw UserError("cor de preenchimento inválida");
        } else if (a.name == "transform") {
          std::tie(x, y) = parseTranslate(a.value);
        } else {
          throw UserError("atributo inesperado em <path>: " + a.name);
        }
      }
      if (fill.empty()) throw UserError("cor de preenchimento inválida");
      // Example: a path translated by (1,1) inside a group translated by (10,5) gets offset (11,6)
      // folded into its data; a zero offset leaves the data as written.
      const double tx = x + (groupOpen ? groupX : 0), ty = y + (groupOpen ? groupY : 0);
      d = std::string(trimSpace(d));
      if (tx != 0 || ty != 0) d = applyOffset(d, tx, ty);
      // A path whose trimmed data are empty is dropped before compaction.
      if (!d.empty()) out.paths.push_back({std::move(d), std::move(fill)});
    } else {
      throw UserError(kUnexpected);
    }
    p += gt + 1;
  }
  if (groupOpen) throw UserError(kUnexpected);
  return out;
}

std::string nearestPaletteColor(const std::string& hex, const std::vector<std::array<int32_t, 3>>& palette) {
  // hex is the "#rrggbb" form expandFill produced, so all six digits parse.
  const int32_t rgb[3] = {hexValue(hex[1]) * 16 + hexValue(hex[2]), hexValue(hex[3]) * 16 + hexValue(hex[4]),
                          hexValue(hex[5]) * 16 + hexValue(hex[6])};
  size_t best = 0;
  int64_t bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    int64_t dd = 0;
    for (int c = 0; c < 3; ++c) dd += int64_t{rgb[c] - palette[i][c]} * (rgb[c] - palette[i][c]);
    // Squared RGB distance, and strict < keeps the first entry on a tie. Example: #aabbcc against
    // (1,2,3) and (170,187,200) picks the second, at distance 16.
    if (bestDistance < 0 || dd < bestDistance) bestDistance = dd, best = i;
  }
  static const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (int c = 0; c < 3; ++c) {
    const int32_t v = std::clamp(palette[best][c], 0, 255);
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

// A path draws something when it has a command other than moves and closes.
bool draws(std::string_view d) {
  for (char c : d)
    if (isPathCommand(c) && (c | 0x20) != 'm' && (c | 0x20) != 'z') return true;
  return false;
}

}  // namespace

NormalisedSvg normaliseTracerSvg(std::string_view text, const NormaliseOptions& options) {
  const Parsed parsed = parse(text);
  NormalisedSvg result;
  std::string& out = result.svg;
  constexpr NumberFormat kSize{2, true};
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += options.tracer == Tracer::color
             ? "<!-- Vetorizado no Estúdio Brava Serigrafia com o traçador de cores próprio. -->\n"
             : "<!-- Vetorizado no Estúdio Brava Serigrafia com o traçador de contornos próprio. -->\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" ";
  // Millimetres are written only when both sizes are positive, otherwise the unitless traced size.
  // The viewBox always keeps the traced size.
  if (options.widthMm > 0 && options.heightMm > 0) {
    out += "width=\"" + formatNumber(options.widthMm, kSize) + "mm\" height=\"" + formatNumber(options.heightMm, kSize) + "mm\"";
  } else {
    out += "width=\"" + formatNumber(parsed.width, kSize) + "\" height=\"" + formatNumber(parsed.height, kSize) + "\"";
  }
  out += " viewBox=\"0 0 " + formatNumber(parsed.width, kSize) + " " + formatNumber(parsed.height, kSize) + "\">\n";
  std::set<std::string> colors;
  for (const TracedPath& p : parsed.paths) {
    const std::string d = compactPath(p.d);
    // The check runs on compacted data, so a path that compacts to moves and closes alone is
    // dropped and not counted.
    if (!draws(d)) continue;
    const std::string fill = options.palette.empty() ? p.fill : nearestPaletteColor(p.fill, options.palette);
    out += "<path d=\"" + d + "\" fill=\"" + fill + "\"/>\n";
    colors.insert(fill);
    ++result.stats.paths;
    for (char c : d)
      if (std::string_view("MmLlCcZz").find(c) != std::string_view::npos) ++result.stats.commands;
  }
  out += "</svg>\n";
  result.stats.colors = static_cast<int64_t>(colors.size());
  result.stats.bytes = static_cast<int64_t>(out.size());
  result.stats.viewWidth = parsed.width;
  result.stats.viewHeight = parsed.height;
  return result;
}

}  // namespace kp
