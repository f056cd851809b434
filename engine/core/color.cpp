/*
 * Converts colours between "#rrggbb" text, sRGB bytes, WCAG luminance and OKLab. Every power and
 * cube root goes through det::, so results match bit for bit across builds.
 */
#include "engine/core/color.h"

#include <cmath>

#include "engine/core/det_math.h"

namespace kp {

std::optional<Rgb8> parseHexColor(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // At most one "#" is removed, so "##123456" still has seven characters and is refused.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t v[3] = {};
  for (int i = 0; i < 6; ++i) {
    const char c = text[i];
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Each pair of digits fills one byte, high nibble first: "1f" gives 1·16 + 15 = 31.
    v[i / 2] = static_cast<uint8_t>(v[i / 2] * 16 + d);
  }
  return Rgb8{v[0], v[1], v[2]};
}

std::string toHex(Rgb8 c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s = "#";
  for (const uint8_t v : {c.r, c.g, c.b}) {
    s.push_back(kDigits[v >> 4]);
    s.push_back(kDigits[v & 15]);
  }
  return s;
}

double relativeLuminance(Rgb8 c) {
  auto lin = [](uint8_t v) {
    const double s = v / 255.0;
    // For byte inputs this threshold and srgbToLinear's 0.04045 choose the same branch: 10/255 ≈
    // 0.0392 is below both and 11/255 ≈ 0.0431 is above both.
    return s <= 0.03928 ? s / 12.92 : det::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double srgbToLinear(double s) { return s <= 0.04045 ? s / 12.92 : det::pow((s + 0.055) / 1.055, 2.4); }

Oklab toOklab(Rgb8 c) {
  const double r = srgbToLinear(c.r / 255.0), g = srgbToLinear(c.g / 255.0), b = srgbToLinear(c.b / 255.0);
  // Each linear channel mix goes through det::cbrt before the second matrix turns l, m, s into L,
  // a, b.
  const double l = det::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = det::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = det::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

}  // namespace kp
