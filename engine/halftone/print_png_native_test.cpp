// The streamed print PNG read back by libpng: its resolution chunk and its pixels are those of the
// print raster.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/encode/libpng_readback.h"
#include "engine/halftone/export.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

TEST(PrintPngNative, LibpngReadsTheRasterAndTheResolution) {
  const Raster art = testing::twoBlockPicture(40, 20, 30, 8);
  HalftoneSettings original;
  original.processing = Processing::original, original.widthCm = 4;
  struct Case {
    HalftonePlan plan;
    double dpi;
    png_uint_32 ppm;  // round(dpi / 0.0254)
  };
  const Case cases[] = {
      {testing::uniformPlan(0.61, DotShape::circle, 35, 45, 2.5, 3), 379, 14921},
      {buildHalftonePlan(buildHalftoneSource(art.view(), {}), original, 2), 127, 5000},  // 5 print px per art px
  };
  std::vector<testing::LibpngImage> decoded;
  for (const Case& c : cases) {
    const ExportSize size = exportSize(c.plan.widthCm, c.plan.heightCm, c.dpi);
    std::vector<uint8_t> bytes;
    writePrintPng(c.plan, size, appendTo(bytes));
    const testing::LibpngImage& png = decoded.emplace_back(testing::readWithLibpng(bytes, PNG_FORMAT_RGBA));
    EXPECT_EQ(png.width, size.widthPx);
    EXPECT_EQ(png.height, size.heightPx);
    EXPECT_EQ(png.pixels, renderForPrint(c.plan, size).pixels);
    EXPECT_EQ(png.ppmX, c.ppm);
    EXPECT_EQ(png.ppmY, c.ppm);
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
  }
  // The original plan prints the art itself: 200 × 100 px, the middle of the red block is its red,
  // the middle of the hole transparent.
  const testing::LibpngImage& print = decoded[1];
  ASSERT_EQ(print.width, 200);
  ASSERT_EQ(print.height, 100);
  const uint8_t red[4] = {200, 40, 10, 255}, clear[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&print.pixels[4 * (52 * 200 + 52)], red, 4), 0);
  EXPECT_EQ(std::memcmp(&print.pixels[4 * (47 * 200 + 157)], clear, 4), 0);
}

}  // namespace
}  // namespace kp
