// Colours and paints of imported SVG: hex forms, rgb()/rgba(), the colour-name table, and the
// resolution of a `fill` or `stroke` value against the inherited paint.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

struct Rgba {
  std::string hex;  // "#rrggbb", lower case
  double alpha = 1;
  bool operator==(const Rgba&) const = default;
};

// A paint: no paint, or a colour.
struct Paint {
  bool none = false;
  Rgba color{"#000000", 1};
  bool operator==(const Paint&) const = default;
};

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", rgb()/rgba() or a colour name; nothing otherwise.
[[nodiscard]] std::optional<Rgba> parseColor(std::string_view text);

// What resolving a paint value added to the skip report, if anything.
enum class PaintNote { none, gradient, reference, unknownColor };

struct PaintContext {
  const Paint& inherited;
  const Rgba& currentColor;
  const std::map<std::string, Rgba>& gradientStops;  // gradient id -> its first stop's colour
};

// The id a "url(#id)" paint names; nothing for any other value.
[[nodiscard]] std::optional<std::string> paintReference(std::string_view value);

[[nodiscard]] Paint resolvePaint(std::string_view value, const PaintContext& context, PaintNote& note);

// A number or a percentage, clamped to 0..1; nothing when it is neither.
[[nodiscard]] std::optional<double> parseFraction(std::string_view text);

}  // namespace kp
