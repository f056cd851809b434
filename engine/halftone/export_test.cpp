#include "engine/halftone/export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/error.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

TEST(ExportSize, LimitsSidesAndPixels) {
  struct Case {
    double w, h, dpi;
    ExportSize expected;
  };
  const Case cases[] = {
      {25, 30, 600, {379, true, 3730, 4476}},
      {25, 30, 300, {300, false, 2953, 3543}},
      {25, 30, 150, {150, false, 1476, 1772}},
      {100, 100, 300, {104, true, 4094, 4094}},
      {300, 5, 300, {138, true, 16299, 272}},  // the side limit rules a long strip
  };
  for (const Case& c : cases) EXPECT_EQ(exportSize(c.w, c.h, c.dpi), c.expected) << c.w << "x" << c.h << "@" << c.dpi;
}

TEST(ExportSize, TheDesktopHonoursTheAskedDpiUpTo1200) {
  struct Case {
    double w, h, dpi;
    ExportSize expected;
  };
  const Case cases[] = {
      {29.7, 42, 600, {600, false, 7016, 9921}},       // A3 at 600 DPI: 70 megapixels
      {57, 300, 300, {300, false, 6732, 35433}},       // a 3 m roll
      {57, 300, 1200, {1200, false, 26929, 141732}},   // the same roll at 1200 DPI
      {25, 30, 2400, {1200, true, 11811, 14173}},      // above 1200 DPI
      {57, 3000, 1200, {887, true, 19905, 1047638}},   // 30 m: the length bound rules
  };
  for (const Case& c : cases)
    EXPECT_EQ(exportSize(c.w, c.h, c.dpi, ExportBudget::desktop), c.expected) << c.w << "x" << c.h << "@" << c.dpi;
}

TEST(PrintPng, StreamsTheSameRasterWithItsResolution) {
  const HalftonePlan plan = testing::uniformPlan(0.42, DotShape::diamond, 40, 15, 3, 1.25);
  const ExportSize size = exportSize(3, 1.25, 379);
  std::vector<uint8_t> png;
  writePrintPng(plan, size, appendTo(png), 7);
  // pHYs right after IHDR: round(379 / 0.0254) = 14921 pixels per metre on both axes, unit metre.
  ASSERT_GT(png.size(), 54u);
  EXPECT_EQ(std::memcmp(png.data() + 37, "pHYs", 4), 0);
  const uint8_t expected[9] = {0, 0, 0x3a, 0x49, 0, 0, 0x3a, 0x49, 1};
  EXPECT_EQ(std::memcmp(png.data() + 41, expected, 9), 0);
  // Band height never changes the bytes.
  std::vector<uint8_t> other;
  writePrintPng(plan, size, appendTo(other), 64);
  EXPECT_EQ(png, other);
}

TEST(PrintPng, AnOpaquePictureFillsThePrintToItsLastColumnAndRow) {
  struct Case {
    double widthCm, heightCm, dpi;
  };
  // 295.28 × 147.64 px of art (one side rounds down, one up), then 2952.76 px wide.
  const Case cases[] = {{2.5, 1.25, 300}, {25, 0.5, 300}, {3.1, 2.2, 254}};
  for (const Case& c : cases) {
    HalftonePlan plan;
    plan.kind = PlanKind::original;
    plan.widthCm = c.widthCm, plan.heightCm = c.heightCm;
    plan.raster = testing::testPicture(40, 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) plan.raster.pixel(x, y)[3] = 255;
    const ExportSize size = exportSize(c.widthCm, c.heightCm, c.dpi);
    ASSERT_EQ(size.dpi, c.dpi);
    const Raster print = renderForPrint(plan, size);
    int64_t notOpaque = 0;
    for (int32_t y = 0; y < print.height; ++y)
      for (int32_t x = 0; x < print.width; ++x) notOpaque += print.pixel(x, y)[3] != 255;
    EXPECT_EQ(notOpaque, 0) << c.widthCm << "x" << c.heightCm << "@" << c.dpi;
    // The corners keep the picture's own corner colours.
    EXPECT_EQ(print.pixel(print.width - 1, print.height - 1)[0], plan.raster.pixel(39, 29)[0]);
    EXPECT_EQ(print.pixel(0, 0)[0], plan.raster.pixel(0, 0)[0]);
  }
}

TEST(DotBudget, RefusesAScreenTooLargeBeforeBuildingIt) {
  try {
    checkDotBudget(1000, 1000, 80, {});
    FAIL();
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("Reduza a largura da arte ou a linhatura"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(checkDotBudget(100, 150, 80, {}));
}

}  // namespace
}  // namespace kp
