/*
 * Converts SVG basic shapes to path data and checks transform and path strings for the importer.
 * shapePathData dispatches by element name to rectPath, ellipsePath and polyPath. These read
 * lengths through parseLength, which converts unit suffixes to px at 96 per inch, and emit
 * commands through put with three decimals. An empty string means the shape has nothing to draw.
 * checkTransform and classifyPathData only scan their text with scanNumber without evaluating it,
 * and collapseSpace normalises the white space of kept text.
 */
#include "engine/vector/svg_shapes.h"

#include <algorithm>
#include <vector>

#include "engine/vector/svg_number.h"

namespace kp {
namespace {

constexpr NumberFormat kShapeNumber{3, false};

struct Unit {
  const char* suffix;
  double factor;
};
// "1in" is 96 px, so an ellipse with cx="1in" and rx=1 starts at x=95.
constexpr Unit kUnits[] = {{"px", 1},           {"mm", 96 / 25.4}, {"cm", 96 / 2.54},
                           {"in", 96},          {"pt", 96.0 / 72}, {"pc", 16}};

[[nodiscard]] double lengthAttribute(const XmlElement& e, std::string_view name) {
  const std::string* v = e.attribute(name);
  // A missing or unreadable length counts as 0, so a position defaults to the origin and a size is
  // rejected later.
  if (!v) return 0;
  return parseLength(*v).value_or(0);
}

[[nodiscard]] std::optional<double> optionalLength(const XmlElement& e, std::string_view name) {
  const std::string* v = e.attribute(name);
  // Gives nullopt both for a missing and an unreadable value, so rx and ry can fall back to each
  // other.
  return v ? parseLength(*v) : std::nullopt;
}

// Appends numbers separated by spaces, after a command letter.
void put(std::string& out, char command, std::initializer_list<double> values) {
  out += command;
  bool first = true;
  for (double v : values) {
    if (!first) out += ' ';
    appendNumber(out, v, kShapeNumber);
    first = false;
  }
}

std::string rectPath(const XmlElement& e) {
  const double x = lengthAttribute(e, "x"), y = lengthAttribute(e, "y");
  const double w = lengthAttribute(e, "width"), h = lengthAttribute(e, "height");
  if (!(w > 0 && h > 0)) return {};
  std::optional<double> rx = optionalLength(e, "rx"), ry = optionalLength(e, "ry");
  // Each radius takes the other's value when absent; when both are absent the corners stay square.
  if (!rx) rx = ry;
  if (!ry) ry = rx;
  // Radii are clamped to half the size: width 10, height 6, rx 9, ry 1 gives rx 5 and ry 1, so the
  // top edge H5 has zero length.
  const double rxv = std::clamp(rx.value_or(0), 0.0, w / 2), ryv = std::clamp(ry.value_or(0), 0.0, h / 2);
  std::string d;
  if (!(rxv > 0 && ryv > 0)) {
    put(d, 'M', {x, y});
    put(d, 'H', {x + w});
    put(d, 'V', {y + h});
    put(d, 'H', {x});
    d += 'Z';
    return d;
  }
  // The path starts just after the top-left corner and runs clockwise, each arc with sweep 1
  // turning onto the next edge.
  put(d, 'M', {x + rxv, y});
  put(d, 'H', {x + w - rxv});
  put(d, 'A', {rxv, ryv, 0, 0, 1, x + w, y + ryv});
  put(d, 'V', {y + h - ryv});
  put(d, 'A', {rxv, ryv, 0, 0, 1, x + w - rxv, y + h});
  put(d, 'H', {x + rxv});
  put(d, 'A', {rxv, ryv, 0, 0, 1, x, y + h - ryv});
  put(d, 'V', {y + ryv});
  put(d, 'A', {rxv, ryv, 0, 0, 1, x + rxv, y});
  d += 'Z';
  return d;
}

std::string ellipsePath(double cx, double cy, double rx, double ry) {
  if (!(rx > 0 && ry > 0)) return {};
  std::string d;
  put(d, 'M', {cx - rx, cy});
  // Two half arcs with large-arc 1 are used, because a single arc whose ends coincide draws
  // nothing. For cx 5, cy 5, r 2.5 the path goes from 2.5,5 to 7.5,5 and back.
  put(d, 'A', {rx, ry, 0, 1, 0, cx + rx, cy});
  put(d, 'A', {rx, ry, 0, 1, 0, cx - rx, cy});
  d += 'Z';
  return d;
}

std::string polyPath(const XmlElement& e, bool closed) {
  const std::string* points = e.attribute("points");
  if (!points) return {};
  std::vector<double> values;
  size_t pos = 0;
  const std::string_view s = *points;
  for (;;) {
    while (pos < s.size() && (isSpace(s[pos]) || s[pos] == ',')) ++pos;
    double v = 0;
    // "0,0 1,1 2,0 9" reads seven values.
    if (pos >= s.size() || !scanNumber(s, pos, v)) break;  // the list ends at the first bad token
    values.push_back(v);
  }
  // Fewer than two points gives no path, and an odd trailing value is ignored, so the seven values
  // above give M0 0L1 1L2 0.
  if (values.size() < 4) return {};
  std::string d;
  for (size_t i = 0; i + 1 < values.size(); i += 2) put(d, i == 0 ? 'M' : 'L', {values[i], values[i + 1]});
  if (closed) d += 'Z';
  return d;
}

[[nodiscard]] bool isPathLetter(char c) {
  // OR-ing in 0x20 turns an ASCII capital into its lower case, so both cases of each command
  // letter match.
  switch (c | 0x20) {
    case 'm': case 'l': case 'h': case 'v': case 'c': case 's': case 'q': case 't': case 'a': case 'z':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<double> parseLength(std::string_view text) {
  text = trimSpace(text);
  double factor = 1;
  for (const auto& u : kUnits) {
    const std::string_view suffix = u.suffix;
    // A suffix is stripped only when text remains before it, so "mm" alone fails. Matching is
    // case-sensitive, so "1MM" fails too.
    if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
      text = text.substr(0, text.size() - suffix.size());
      factor = u.factor;
      break;
    }
  }
  double v = 0;
  // Refuses a space between number and unit: "1 mm" leaves "1 " here.
  if (!parseWholeNumber(text, v) || (!text.empty() && isSpace(text.back()))) return std::nullopt;
  return v * factor;
}

std::string shapePathData(std::string_view n, const XmlElement& e) {
  if (n == "rect") return rectPath(e);
  if (n == "circle") {
    const double r = lengthAttribute(e, "r");
    return ellipsePath(lengthAttribute(e, "cx"), lengthAttribute(e, "cy"), r, r);
  }
  if (n == "ellipse")
    return ellipsePath(lengthAttribute(e, "cx"), lengthAttribute(e, "cy"), lengthAttribute(e, "rx"), lengthAttribute(e, "ry"));
  if (n == "line") {
    // A line always yields a path, even with zero length or missing coordinates.
    std::string d;
    put(d, 'M', {lengthAttribute(e, "x1"), lengthAttribute(e, "y1")});
    put(d, 'L', {lengthAttribute(e, "x2"), lengthAttribute(e, "y2")});
    return d;
  }
  if (n == "polyline") return polyPath(e, false);
  if (n == "polygon") return polyPath(e, true);
  return {};
}

std::optional<std::string> checkTransform(std::string_view text) {
  struct Call {
    std::string_view name;
    int minArgs, maxArgs;
    bool three;  // rotate: 1 or 3, never 2
  };
  static constexpr Call kCalls[] = {{"matrix", 6, 6, false}, {"translate", 1, 2, false}, {"scale", 1, 2, false},
                                    {"rotate", 1, 3, true},  {"skewX", 1, 1, false},     {"skewY", 1, 1, false}};
  size_t pos = 0;
  int calls = 0;
  for (;;) {
    while (pos < text.size() && (isSpace(text[pos]) || (calls > 0 && text[pos] == ','))) ++pos;
    if (pos >= text.size()) break;
    const Call* call = nullptr;
    for (const auto& c : kCalls)
      if (text.substr(pos, c.name.size()) == c.name) call = &c;
    if (!call) return std::nullopt;
    pos += call->name.size();
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '(') return std::nullopt;
    ++pos;
    int args = 0;
    for (;;) {
      while (pos < text.size() && (isSpace(text[pos]) || (args > 0 && text[pos] == ','))) ++pos;
      if (pos < text.size() && text[pos] == ')') break;
      double v = 0;
      if (!scanNumber(text, pos, v)) return std::nullopt;
      ++args;
    }
    ++pos;
    // matrix needs exactly six arguments, and rotate(1 2) is refused.
    if (args < call->minArgs || args > call->maxArgs || (call->three && args == 2)) return std::nullopt;
    ++calls;
  }
  if (calls == 0) return std::nullopt;
  // Returns the text itself with its white space collapsed, not a computed matrix.
  return collapseSpace(text);
}

PathDataKind classifyPathData(std::string_view d) {
  if (trimSpace(d).empty()) return PathDataKind::empty;
  bool drawing = false;
  size_t pos = 0;
  while (pos < d.size()) {
    const char c = d[pos];
    if (isSpace(c) || c == ',') {
      ++pos;
    } else if (isPathLetter(c)) {
      // Only commands other than M count as drawing, so "M 5 5" is noDrawing. Argument counts are
      // not checked.
      if ((c | 0x20) != 'm') drawing = true;
      ++pos;
    } else {
      double v = 0;
      // "; drop" and "1e999" both land here.
      if (!scanNumber(d, pos, v)) return PathDataKind::invalid;  // a stray character or a number out of range
    }
  }
  return drawing ? PathDataKind::drawable : PathDataKind::noDrawing;
}

std::string collapseSpace(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : trimSpace(text)) {
    if (isSpace(c)) {
      space = true;
      continue;
    }
    // "M0   0\nL1 1" becomes "M0 0 L1 1".
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace kp
