// Colour values shared by the tools: "#rrggbb" text, the WCAG relative luminance and OKLab
// (the published sRGB → OKLab matrices over the sRGB transfer function, threshold 0.04045).
// Computed with the engine's deterministic maths, so both builds agree to the bit.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

struct Oklab {
  double L = 0, a = 0, b = 0;
};

// Six hex digits with an optional leading "#" (surrounding spaces ignored); anything else: none.
[[nodiscard]] std::optional<Rgb8> parseHexColor(std::string_view text);
// The same, reading anything invalid as black.
[[nodiscard]] inline Rgb8 hexColorOrBlack(std::string_view text) { return parseHexColor(text).value_or(Rgb8{}); }
// "#rrggbb", lower case.
[[nodiscard]] std::string toHex(Rgb8 c);

// WCAG 2: channel/255 linearised (threshold 0.03928), weights 0.2126, 0.7152, 0.0722.
[[nodiscard]] double relativeLuminance(Rgb8 c);

[[nodiscard]] double srgbToLinear(double channel01);  // threshold 0.04045
[[nodiscard]] Oklab toOklab(Rgb8 c);

}  // namespace kp
