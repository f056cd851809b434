/*
 * Tests hex parsing and formatting, WCAG luminance and OKLab against fixed expected values.
 */
#include "engine/core/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

TEST(Color, ParsesSixHexDigitsOnly) {
  EXPECT_EQ(parseHexColor("#1f4FD8"), (Rgb8{0x1f, 0x4f, 0xd8}));
  EXPECT_EQ(parseHexColor("ffffff"), (Rgb8{255, 255, 255}));
  // Each string fails a different check: wrong length, a non-hex character, a second "#", or a
  // seventh digit.
  for (const char* bad : {"#fff", "red", "#12345g", "##123456", "#1234567", ""})
    EXPECT_FALSE(parseHexColor(bad).has_value()) << bad;
  EXPECT_EQ(hexColorOrBlack("nope"), Rgb8{});
  EXPECT_EQ(toHex({0x1f, 0x4f, 0xd8}), "#1f4fd8");
}

TEST(Color, LuminanceAndOklabMatchPublishedValues) {
  EXPECT_DOUBLE_EQ(relativeLuminance({255, 255, 255}), 1.0);
  // Black is compared exactly, because lin(0) is 0 / 12.92 = 0 with no rounding.
  EXPECT_EQ(relativeLuminance({0, 0, 0}), 0.0);
  const Oklab white = toOklab({255, 255, 255});
  EXPECT_NEAR(white.L, 1.0, 1e-7);
  EXPECT_NEAR(white.a, 0.0, 1e-7);
  const Oklab blue = toOklab({0x1f, 0x4f, 0xd8});  // royal blue: chroma about 0.22
  // Only the chroma, √(a² + b²), is checked here, to one hundredth.
  EXPECT_NEAR(std::hypot(blue.a, blue.b), 0.22, 0.01);
  const Oklab red = toOklab({255, 0, 0});
  EXPECT_NEAR(red.L, 0.627955, 1e-5);
  EXPECT_NEAR(red.a, 0.224863, 1e-5);
  EXPECT_NEAR(red.b, 0.125846, 1e-5);
}

}  // namespace
}  // namespace kp
