/*
 * Reads an SVG linear or radial gradient into a Gradient, from a chain of element indices searched
 * in order. Stops come from the first element of the chain that has any; each other attribute
 * comes from the first element that sets it. The first element alone decides radial or linear.
 * With userSpaceOnUse, percentages scale by the view box width, height or reduced diagonal;
 * otherwise numbers stay as given and percentages become fractions.
 */
#include "engine/vector/svg_gradient.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/vector/svg_number.h"
#include "engine/vector/svg_paint.h"
#include "engine/vector/svg_shapes.h"

namespace kp {
namespace {

// Drops a namespace prefix, so "svg:stop" compares as "stop".
std::string_view localName(const std::string& name) {
  const size_t colon = name.find(':');
  return colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
}

// The first value of `name` along the chain.
const std::string* inherited(const XmlDocument& xml, std::span<const int32_t> chain, const char* name) {
  for (int32_t e : chain)
    if (const std::string* v = xml.elements[e].attribute(name)) return v;
  return nullptr;
}

// A coordinate: a number (a length in user space) or a percentage of `percentOf`.
std::optional<double> coordinate(std::string_view text, bool userSpace, double percentOf) {
  text = trimSpace(text);
  if (!text.empty() && text.back() == '%') {
    double v = 0;
    if (!parseWholeNumber(text.substr(0, text.size() - 1), v)) return std::nullopt;
    return v / 100 * (userSpace ? percentOf : 1);
  }
  return userSpace ? parseLength(text) : [&]() -> std::optional<double> {
    double v = 0;
    return parseWholeNumber(text, v) ? std::optional<double>(v) : std::nullopt;
  }();
}

// A stop property: the attribute, a `style` declaration winning.
std::optional<std::string> stopProperty(const XmlElement& stop, std::string_view name) {
  std::optional<std::string> value;
  if (const std::string* v = stop.attribute(name)) value = *v;
  if (const std::string* style = stop.attribute("style")) {
    std::string_view s = *style;
    while (!s.empty()) {
      const size_t semi = s.find(';');
      const std::string_view decl = s.substr(0, semi);
      s = semi == std::string_view::npos ? std::string_view{} : s.substr(semi + 1);
      const size_t colon = decl.find(':');
      // Later declarations overwrite earlier ones, and any matching declaration overwrites the
      // attribute.
      if (colon != std::string_view::npos && trimSpace(decl.substr(0, colon)) == name)
        value = std::string(trimSpace(decl.substr(colon + 1)));
    }
  }
  return value;
}

std::vector<GradientStop> readStops(const XmlDocument& xml, const XmlElement& gradient) {
  std::vector<GradientStop> stops;
  // At most kMaxGradientStops children are looked at, non-stop children included.
  const size_t read = std::min(gradient.children.size(), kMaxGradientStops);
  for (size_t k = 0; k < read; ++k) {
    const XmlElement& stop = xml.elements[gradient.children[k]];
    if (localName(stop.name) != "stop") continue;
    GradientStop s;
    if (const std::string* v = stop.attribute("offset")) s.offset = parseFraction(*v).value_or(0);
    // Offsets never decrease: each is raised to at least the previous stop's offset, so 0.5 after
    // 0.7 becomes 0.7.
    if (!stops.empty()) s.offset = std::max(s.offset, stops.back().offset);
    // A missing or unreadable stop colour falls back to black at full alpha; stop-opacity
    // multiplies the colour's own alpha.
    const Rgba color = parseColor(stopProperty(stop, "stop-color").value_or("#000000")).value_or(Rgba{"#000000", 1});
    s.color = color.hex;
    const std::optional<std::string> opacity = stopProperty(stop, "stop-opacity");
    s.opacity = color.alpha * (opacity ? parseFraction(*opacity).value_or(1) : 1);
    stops.push_back(std::move(s));
  }
  return stops;
}

}  // namespace

// Returns nothing when no element of the chain has stops or the gradient transform fails
// checkTransform. An empty chain also gives nothing, before chain[0] is read.
std::optional<Gradient> readGradient(const XmlDocument& xml, std::span<const int32_t> chain, const std::array<double, 4>& viewBox) {
  Gradient g;
  for (int32_t e : chain) {
    g.stops = readStops(xml, xml.elements[e]);
    if (!g.stops.empty()) break;
  }
  if (g.stops.empty()) return std::nullopt;
  g.radial = localName(xml.elements[chain[0]].name) == "radialGradient";
  if (const std::string* v = inherited(xml, chain, "gradientUnits")) g.userSpace = trimSpace(*v) == "userSpaceOnUse";
  // Values other than reflect and repeat leave the spread at pad.
  g.spread = "pad";
  if (const std::string* v = inherited(xml, chain, "spreadMethod"))
    if (const std::string_view t = trimSpace(*v); t == "reflect" || t == "repeat") g.spread = std::string(t);
  if (const std::string* v = inherited(xml, chain, "gradientTransform"); v && !trimSpace(*v).empty()) {
    const std::optional<std::string> checked = checkTransform(*v);
    if (!checked) return std::nullopt;
    g.transform = *checked;
  }
  // diagonal is the view box diagonal divided by the square root of 2, the reference for a radius
  // percentage: for a 30 by 40 box it is sqrt(1250), about 35.36.
  const double w = viewBox[2], h = viewBox[3], diagonal = std::sqrt((w * w + h * h) / 2);
  // read leaves the current value in place when the attribute is absent or does not parse.
  auto read = [&](const char* name, double percentOf, double& out) {
    if (const std::string* v = inherited(xml, chain, name))
      if (auto c = coordinate(*v, g.userSpace, percentOf)) out = *c;
  };
  if (g.radial) {
    // In user space the default circle is centred in the view box with radius half of diagonal;
    // otherwise the values g starts with stay.
    if (g.userSpace) g.circle = {0.5 * w, 0.5 * h, 0.5 * diagonal, 0, 0};
    read("cx", w, g.circle[0]), read("cy", h, g.circle[1]), read("r", diagonal, g.circle[2]);
    // The focus defaults to the centre just read, before fx and fy may override it.
    g.circle[3] = g.circle[0], g.circle[4] = g.circle[1];
    read("fx", w, g.circle[3]), read("fy", h, g.circle[4]);
  } else {
    // In user space the default line runs along y 0 from x 0 to the view box width.
    if (g.userSpace) g.line = {0, 0, w, 0};
    read("x1", w, g.line[0]), read("y1", h, g.line[1]), read("x2", w, g.line[2]), read("y2", h, g.line[3]);
  }
  return g;
}

}  // namespace kp
