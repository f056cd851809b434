/*
 * Builds plans for each processing mode from small synthetic rasters and checks what they hold:
 * dot sizes from tone and alpha, dot colours under saturation, black-only screening, and the
 * original plan passing the art through. It also checks the plan's consumers against it. The
 * original is printed at one and three print pixels per art pixel, and a cropped, culled view is
 * painted against the whole surface. Golden hashes of print rasters and SVG text pin the output of
 * every mode.
 */
#include "engine/halftone/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/halftone/dot_size.h"
#include "engine/halftone/export.h"
#include "engine/halftone/paint.h"
#include "engine/halftone/svg.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

// Every pixel gets the same grey in R, G and B plus the given alpha.
Raster uniform(int32_t w, int32_t h, uint8_t grey, uint8_t alpha = 255) {
  Raster r(w, h);
  for (size_t i = 0; i < r.pixels.size(); i += 4) r.pixels[i] = r.pixels[i + 1] = r.pixels[i + 2] = grey, r.pixels[i + 3] = alpha;
  return r;
}

TEST(DotScreen, SizesDotsFromTheToneOfTheSource) {
  HalftoneSettings s;
  s.processing = Processing::mono, s.inkColor = {0, 0, 0}, s.shirtColor = {255, 255, 255};  // big dots in the dark
  s.detail = 0.6, s.minDotMm = 0, s.widthCm = 6;
  const Raster grey = uniform(120, 90, 64);
  // A uniform grey gives every dot the same size, so each one is checked against a single expected
  // value.
  const HalftonePlan plan = buildHalftonePlan(buildHalftoneSource(grey.view(), {}), s, 4.5);
  ASSERT_GT(plan.dotCount, 500);
  // Grey 64 with black ink on a white shirt asks for coverage 1 − 64/255 ≈ 0.749 in a cell of
  // 2.54/35 cm, one line of 35 per inch.
  const float expected = float(dotSizeForCoverage(1 - 64 / 255.0, 2.54 / 35, DotShape::circle));
  for (int64_t i = 0; i < plan.dotCount; ++i) ASSERT_NEAR(plan.dots.size[i], expected, 1e-6);
  EXPECT_TRUE(plan.dots.rgb.empty());
  // With all dots equal, the smallest is the expected size, and minDotMm is that size in mm.
  EXPECT_NEAR(plan.minDotMm, expected * 10, 1e-5);

  // Half-transparent art: coverage scales with alpha; a transparent art has no dots at all.
  const HalftonePlan half = buildHalftonePlan(buildHalftoneSource(uniform(120, 90, 64, 128).view(), {}), s, 4.5);
  // Alpha 128 multiplies the coverage by 128/255. A dot from the middle of the set is compared.
  EXPECT_NEAR(half.dots.size[half.dotCount / 2],
              dotSizeForCoverage((1 - 64 / 255.0) * 128 / 255, 2.54 / 35, DotShape::circle), 1e-6);
  EXPECT_EQ(buildHalftonePlan(buildHalftoneSource(uniform(120, 90, 64, 0).view(), {}), s, 4.5).dotCount, 0);
}

TEST(DotScreen, ColourDotsKeepTheImageColourWithSaturation) {
  HalftoneSettings s;
  s.processing = Processing::color, s.saturation = 1, s.widthCm = 4, s.minDotMm = 0;
  Raster red = uniform(40, 40, 0);
  for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 200, red.pixels[i + 1] = 40, red.pixels[i + 2] = 10;
  const HalftonePlan plan = buildHalftonePlan(buildHalftoneSource(red.view(), {}), s, 4);
  ASSERT_GT(plan.dotCount, 0);
  EXPECT_EQ(plan.dots.rgb[0], 200);
  EXPECT_EQ(plan.dots.rgb[1], 40);
  EXPECT_EQ(plan.dots.rgb[2], 10);
  s.saturation = 2;
  const HalftonePlan vivid = buildHalftonePlan(buildHalftoneSource(red.view(), {}), s, 4);
  // Worked values: y = 59.8 + 23.48 + 1.14 = 84.42. Green becomes 84.42 + (40 − 84.42) × 2 ≈
  // −4.42, clamped to 0. Red becomes 84.42 + 115.58 × 2 ≈ 315.6, which must come out as 255.
  const double y = 0.299 * 200 + 0.587 * 40 + 0.114 * 10;
  EXPECT_EQ(vivid.dots.rgb[1], static_cast<uint8_t>(std::floor(std::max(0.0, y + (40 - y) * 2) + 0.5)));
  EXPECT_EQ(vivid.dots.rgb[0], 255);
}

TEST(BlackScreen, ScreensOnlyTheBlack) {
  HalftoneSettings s;
  s.processing = Processing::black, s.widthCm = 8, s.lpi = 20, s.maxCoverage = 100;
  Raster art = uniform(160, 80, 255);
  for (int32_t y = 10; y < 70; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      uint8_t* p = art.pixel(x, y);
      if (x >= 10 && x < 70) p[0] = p[1] = p[2] = 8;                   // black
      if (x >= 90 && x < 150) p[0] = 200, p[1] = 20, p[2] = 20;        // red
    }
  const HalftoneSource source = buildHalftoneSource(art.view(), {});
  const HalftonePlan plan = buildHalftonePlan(source, s, 4, art.view());
  ASSERT_EQ(plan.kind, PlanKind::black);
  // Every pixel of the 160 × 80 art is counted. Only the 60 × 60 black block is transition; the
  // red block and the white are not.
  EXPECT_EQ(plan.stats->pixels, 160 * 80);
  EXPECT_EQ(plan.stats->transition, 60 * 60);
  // Alpha in the black block is summed and divided by its 3600 pixels to give the covered
  // fraction. The expected 0.65 is blackOnlyParams' 0.65 × maxCoverage 100 / 100.
  double inked = 0;
  for (int32_t y = 10; y < 70; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      const uint8_t* p = plan.raster.pixel(x, y);
      if (x >= 10 && x < 70) inked += p[3] / 255.0;
      else ASSERT_EQ(p[3], 255) << x << "," << y;  // colours and white untouched
    }
  EXPECT_NEAR(inked / 3600, 0.65, 0.06);  // the dots cover j = 0.65 of a fully black cell
  // A transition mask value takes the middle branch of planDiagnostic, whose red channel is 250.
  EXPECT_EQ(planDiagnostic(plan)->pixel(20, 20)[0], 250);

  s.blackTolerance = 0;  // no membership at all: the art comes back unchanged
  EXPECT_EQ(buildHalftonePlan(source, s, 4, art.view()).raster, art);
}

// 16 × 8 px printed at 100 dpi: 0.4064 × 0.2032 cm.
HalftonePlan originalOf(const Raster& art) {
  // 16 px at 100 dpi is 0.16 in, and × 2.54 that is 0.4064 cm; 8 px likewise gives 0.2032 cm.
  HalftoneSettings s;
  s.processing = Processing::original, s.widthCm = 0.4064;
  return buildHalftonePlan(buildHalftoneSource(art.view(), {}), s, 0.2032);
}

TEST(OriginalPlan, IsTheArtItselfWithTransparentPixelsCleared) {
  const Raster art = testing::twoBlockPicture(16, 8, 10, 2);
  const HalftonePlan plan = originalOf(art);
  ASSERT_EQ(plan.kind, PlanKind::original);
  // The summary is compared byte for byte. 119 of the 128 pixels are visible, so 9 are
  // transparent, and the plan reports no dots and a null histogram.
  EXPECT_EQ(planSummaryJson(plan),
            "{\"kind\":\"original\",\"widthCm\":0.4064,\"heightCm\":0.2032,\"cellCm\":0,\"dotCount\":0,\"minDotMm\":0,"
            "\"isolatedRemoved\":0,\"analysis\":{\"w\":16,\"h\":8},"
            "\"stats\":{\"pixels\":119,\"removed\":0,\"transition\":0,\"solid\":119,\"edges\":0},\"histogram\":null}");
  EXPECT_TRUE(plan.histogram.empty());
  const Raster diagnostic = *planDiagnostic(plan);
  // Visible pixels must be copied exactly, with map 255 and the green solid colour. Transparent
  // ones must be all zero in the raster, the map and the diagnostic.
  const uint8_t clear[4] = {0, 0, 0, 0}, solid[4] = {34, 168, 109, 255};
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const bool visible = art.pixel(x, y)[3] > 0;
      ASSERT_EQ(std::memcmp(plan.raster.pixel(x, y), visible ? art.pixel(x, y) : clear, 4), 0) << x << "," << y;
      ASSERT_EQ(plan.map[y * 16 + x], visible ? 255 : 0) << x << "," << y;
      ASSERT_EQ(std::memcmp(diagnostic.pixel(x, y), visible ? solid : clear, 4), 0) << x << "," << y;
    }
  // An original plan has no dots, so SVG export must throw UserError.
  EXPECT_THROW((void)planToSvg(plan), UserError);
}

TEST(OriginalPlan, PrintsTheArtAtItsPhysicalSize) {
  const HalftonePlan plan = originalOf(testing::twoBlockPicture(16, 8, 10, 2));
  for (const int32_t k : {1, 3}) {
    const ExportSize size = exportSize(plan.widthCm, plan.heightCm, 100 * k);
    // At 100·k dpi the print is exactly 16k × 8k px: k = 1 gives 16 × 8 and k = 3 gives 48 × 24.
    ASSERT_EQ(size, (ExportSize{100 * k, false, 16 * k, 8 * k}));
    const Raster print = renderForPrint(plan, size);
    if (k == 1) {
      EXPECT_EQ(print, plan.raster);  // one print pixel per art pixel: copied as it is
      continue;
    }
    // Enlarged: a print pixel whose art pixel has eight neighbours of its own colour keeps that colour
    // exactly (the hole's centre stays transparent); the rest blends at the block edges.
    int32_t checked = 0, holes = 0;
    for (int32_t y = 0; y < size.heightPx; ++y)
      for (int32_t x = 0; x < size.widthPx; ++x) {
        const int32_t ax = x / k, ay = y / k;
        bool uniform = true;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            // Neighbours beyond the border are clamped back into the 16 × 8 art, so edge pixels
            // partly compare with themselves.
            const int32_t nx = std::clamp(ax + dx, 0, 15), ny = std::clamp(ay + dy, 0, 7);
            uniform = uniform && std::memcmp(plan.raster.pixel(nx, ny), plan.raster.pixel(ax, ay), 4) == 0;
          }
        if (!uniform) continue;
        ++checked, holes += plan.raster.pixel(ax, ay)[3] == 0;
        ASSERT_EQ(std::memcmp(print.pixel(x, y), plan.raster.pixel(ax, ay), 4), 0) << x << "," << y;
      }
    EXPECT_GT(checked, 300);
    // holes counts print pixels, and each art pixel covers k² = 9 of them at k = 3. So exactly one
    // transparent art pixel has eight transparent neighbours.
    EXPECT_EQ(holes, 9);
  }
}

TEST(PlanPainting, AViewIsACropOfTheWholeAndCullsOutsideItsRectangle) {
  const HalftonePlan plan = testing::uniformPlan(0.37, DotShape::circle, 30, 30, 4, 3);
  const double scale = 100;  // pixels per cm
  // At 100 px per cm, the 400 × 300 surface covers 4 × 3 cm of art.
  Raster whole(400, 300);
  PaintView all;
  all.scale = scale, all.width = 400, all.height = 300;
  // 1600 is the row length in bytes: 400 pixels of four bytes each.
  paintPlan(plan, all, {whole.pixels.data(), 400, 300, 1600, 0});

  PaintView view = all;
  // Offset (1.5, 0.8) cm lands at pixel (150, 80) of the whole surface. 120 × 90 px covers 1.2 ×
  // 0.9 cm, the same rectangle as the cull.
  view.offsetX = 1.5, view.offsetY = 0.8, view.width = 120, view.height = 90;
  view.cull = CullRect{1.5, 0.8, 2.7, 1.7};
  Raster part(120, 90);
  paintPlan(plan, view, {part.pixels.data(), 120, 90, 480, 0});
  double diff = 0;
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 120; ++x) diff += std::abs(part.pixel(x, y)[3] - whole.pixel(x + 150, y + 80)[3]);
  EXPECT_LT(diff / (120 * 90), 0.05);  // the same geometry up to rounding of positions

  view.cull = CullRect{1.5, 0.8, 1.6, 0.9};  // a corner: dots beyond 1.6 cells of it are left out
  Raster culled(120, 90);
  paintPlan(plan, view, {culled.pixels.data(), 120, 90, 480, 0});
  auto inkIn = [](const Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int64_t sum = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) sum += r.pixel(x, y)[3];
    return sum;
  };
  // The lower-right quadrant of the view has ink when the cull covers the whole view and none when
  // the cull covers only the corner. The top-left 15 × 15 px is the same in both.
  EXPECT_GT(inkIn(part, 60, 45, 120, 90), 0);
  EXPECT_EQ(inkIn(culled, 60, 45, 120, 90), 0);
  EXPECT_EQ(inkIn(culled, 0, 0, 15, 15), inkIn(part, 0, 0, 15, 15));
}

// Painted print rasters and SVG text are the same bytes in the native and the wasm builds.
TEST(HalftoneGolden, PlansPaintTheSameBitsOnEveryBuild) {
  const Raster picture = testing::testPicture(96, 64);
  const HalftoneSource source = buildHalftoneSource(picture.view(), {});
  struct Case {
    Processing mode;
    DotShape shape;
    double angle;
    uint64_t hash;
  };
  // The hashes are expected results, so any change to the print rendering or SVG text of these
  // modes changes them.
  const Case cases[] = {
      {Processing::mono, DotShape::circle, 45, 0xb0f988de3982d07d},
      {Processing::color, DotShape::diamond, 22.5, 0x809e32360b7a9f97},
      {Processing::mono, DotShape::line, 15, 0xe675bf18a56b71cd},
      {Processing::black, DotShape::circle, 45, 0xb354daa3bddcdd7a},
      {Processing::original, DotShape::circle, 45, 0xe28f2989a0c9ab10},
  };
  for (const Case& c : cases) {
    HalftoneSettings s;
    s.processing = c.mode, s.shape = c.shape, s.angleDeg = c.angle, s.widthCm = 3, s.contrast = 0.3, s.gamma = 1.3;
    s.blackTolerance = 60;
    const HalftonePlan plan = buildHalftonePlan(source, s, 2);
    const Raster r = renderForPrint(plan, exportSize(3, 2, 300));
    uint64_t h = testing::fnv1a(r.pixels.data(), r.pixels.size());
    if (plan.kind == PlanKind::dots) {
      const std::string svg = planToSvg(plan).svg;
      // The SVG text is hashed on from the raster's hash, passed as the seed, so one value covers
      // both outputs of a dot plan.
      h = testing::fnv1a(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), h);
    }
    EXPECT_EQ(h, c.hash) << processingName(c.mode) << " " << shapeName(c.shape) << std::hex << " 0x" << h;
  }
}

}  // namespace
}  // namespace kp
