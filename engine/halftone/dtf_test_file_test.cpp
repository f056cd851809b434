/*
 * Probes the calibration raster's alpha at chosen pixels, checks that every colour channel is
 * zero, and reads the PNG's pHYs and IHDR fields.
 */
#include "engine/halftone/dtf_test_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kp {
namespace {

TEST(DtfTestFile, PanelsOfAlphaOnBlackInk) {
  const Raster r = dtfTestRaster();
  ASSERT_EQ(r.width, 1200);
  ASSERT_EQ(r.height, 800);
  auto alpha = [&](int32_t x, int32_t y) { return int(r.pixel(x, y)[3]); };
  // Margin 48, panels 528 × 328.
  struct Probe {
    int32_t x, y, alpha;
  };
  // n = round(800 × 0.06) = 48, and the panels are 528 × 328, so the right panels start at x 624
  // and the lower ones at y 424. Dots have pitch 44 and radius 15, so +22 is a dot centre and +16
  // lies outside it. Strips are 132 wide, and the hole spans x 180..443 and y 506..669.
  const Probe probes[] = {
      {10, 10, 0},       {48, 48, 255},      {575, 375, 255},     {576, 48, 0},      // margin, solid panel, its last pixel, the gap
      {624 + 22, 48 + 22, 255}, {624 + 22 + 16, 48 + 22, 0}, {624, 48, 0},      // a dot's centre, beside it, a cell corner
      {624 + 10, 424 + 100, 64}, {624 + 132 + 10, 524, 128}, {624 + 264 + 10, 524, 191}, {624 + 396 + 10, 524, 255},
      {48 + 10, 424 + 10, 255}, {48 + 132, 424 + 82, 0}, {48 + 132 + 263, 424 + 82 + 163, 0}, {48 + 131, 424 + 82, 255},
      {1199, 799, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(alpha(p.x, p.y), p.alpha) << p.x << "," << p.y;
  for (size_t i = 0; i < r.pixels.size(); i += 4) ASSERT_EQ(r.pixels[i] | r.pixels[i + 1] | r.pixels[i + 2], 0);
}

TEST(DtfTestFile, PngRecordsThreeHundredDpi) {
  const std::vector<uint8_t> png = dtfTestPng();
  const std::string bytes(png.begin(), png.end());
  const size_t at = bytes.find("pHYs");
  ASSERT_NE(at, std::string::npos);
  const auto u32 = [&](size_t i) { return uint32_t(png[i]) << 24 | uint32_t(png[i + 1]) << 16 | uint32_t(png[i + 2]) << 8 | png[i + 3]; };
  EXPECT_EQ(u32(at + 4), 11811u);  // 300 / 0.0254 pixels per metre
  EXPECT_EQ(u32(at + 8), 11811u);
  // pHYs data follows the 4-byte type: x and y pixels per metre, then a unit byte, where 1 means
  // metre.
  EXPECT_EQ(png[at + 12], 1);
  // Offsets 16 and 20 hold the IHDR width and height, after the 8-byte signature and the chunk's
  // length and type.
  EXPECT_EQ(u32(16), 1200u);
  EXPECT_EQ(u32(20), 800u);
}

}  // namespace
}  // namespace kp
