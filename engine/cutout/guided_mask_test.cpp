#include "engine/cutout/guided_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/cutout/cut_render.h"
#include "engine/cutout/matte_refine.h"
#include "engine/cutout/test_art.h"

namespace kp {
namespace {

TEST(GuidedMask, StrengthCurveEnds) {
  const struct {
    double strength, x, want;
  } cases[] = {{50, 0.05, 0}, {50, 0.95, 1}, {50, 0.5, 0.5}, {100, 0.45, 0}, {100, 0.9, 0.5}, {0, 0.55, 1}};
  for (const auto& c : cases) EXPECT_NEAR(strengthCurve(c.strength, c.x), c.want, 1e-12) << c.strength << " " << c.x;
}

TEST(GuidedMask, ACoarseMaskSnapsToThePicturesEdge) {
  // A dark object on the right of a white picture; the model saw it at 8 × 8, so its mask's edge is
  // four pixels wide and one column off. The guided mask follows the picture's own edge.
  const int32_t w = 64, h = 32;
  Raster art = test::filled(w, h, {255, 255, 255});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 36; x < w; ++x) std::fill_n(art.pixel(x, y), 3, uint8_t{30});
  AiOp op;
  op.w = 8, op.h = 8;
  op.prob.resize(64);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) op.prob[y * 8 + x] = x >= 4 ? 255 : 0;
  const auto a = aiAlpha(art.view(), {}, op, 50);
  EXPECT_EQ(a[16 * w + 10], 0);
  EXPECT_EQ(a[16 * w + 60], 255);
  EXPECT_LT(a[16 * w + 33], 100);  // white, where the coarse mask already says 0.69
  EXPECT_EQ(a[16 * w + 36], 255);  // the object's first column
  EXPECT_GT(a[16 * w + 36] - a[16 * w + 35], 120);  // the step sits on the picture's edge
  CutRecipe recipe;
  recipe.ops.push_back(op);
  recipe.refine.smooth = 0;
  CutRenderer renderer({art.view(), {}, {}});
  EXPECT_EQ(renderer.renderAlpha(recipe), a);
}

AiOp maskOf(std::vector<uint8_t> prob, int32_t w, int32_t h) {
  AiOp op;
  op.prob = std::move(prob), op.w = w, op.h = h, op.matting = true;
  return op;
}

TEST(GuidedMask, ACleanMaskIsOneWithFewHalfCertainPixelsAndNoFace) {
  const int32_t n = 64;
  const auto crisp = test::coverage(n, n, test::disc(32, 32, 26));  // an anti-aliased edge, one pixel wide
  std::vector<uint8_t> soft(crisp.size());                           // a ramp eight pixels wide
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
      soft[y * n + x] = static_cast<uint8_t>(std::clamp(127.5 + (26 - std::hypot(x + 0.5 - 32, y + 0.5 - 32)) * 32, 0.0, 255.0));
  AiOp withFace = maskOf(crisp, n, n);
  withFace.face = FaceBox{0.4, 0.3, 0.6, 0.5, 0.9};
  const struct {
    const char* name;
    AiOp op;
    bool clean;
  } cases[] = {{"crisp disc", maskOf(crisp, n, n), true},
               {"soft disc", maskOf(soft, n, n), false},
               {"crisp disc with a face", withFace, false},
               {"nothing found", maskOf(std::vector<uint8_t>(crisp.size(), 0), n, n), true}};
  for (const auto& c : cases) EXPECT_EQ(keepsModelEdge(c.op), c.clean) << c.name;
}

TEST(GuidedMask, ACleanMaskKeepsItsEdgeWhereThePicturesEdgeIsFaintAndTheBackgroundTextured) {
  // A beige mug on a striped wood-like background of nearly its brightness; the model's mask is
  // the true alpha at the picture's size. Nothing farther than three pixels from the edge changes,
  // and the stripes printed into the alpha near the edge are less than half those of the filter
  // that reaches over six pixels (the same mask with a protected face takes that filter). The matte
  // is that alpha, left unrefined.
  const int32_t w = 96, h = 64;
  const auto truth = test::coverage(w, h, test::disc(48, 32, 28));
  Raster art(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto v = static_cast<uint8_t>(180 + 40 * std::sin(x * 1.3 + y * 0.2));
      uint8_t* p = art.pixel(x, y);
      p[0] = v, p[1] = static_cast<uint8_t>(v * 0.85), p[2] = static_cast<uint8_t>(v * 0.6), p[3] = 255;
    }
  test::paint(art, truth, {205, 190, 160});
  const AiOp op = maskOf(truth, w, h);
  AiOp wide = op;
  wide.face = FaceBox{0, 0, 0.05, 0.05, 0.9};
  const auto a = aiAlpha(art.view(), {}, op, 50), b = aiAlpha(art.view(), {}, wide, 50);
  double kept = 0, spread = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double d = std::hypot(x + 0.5 - 48, y + 0.5 - 32) - 28;
      const int64_t i = int64_t{y} * w + x;
      if (std::abs(d) > 3) {
        EXPECT_EQ(a[i], truth[i]) << x << "," << y;
      }
      kept += std::abs(a[i] - truth[i]), spread += std::abs(b[i] - truth[i]);
    }
  std::printf("alpha error with a clean mask %.2f, with the wide filter %.2f\n", kept / (w * h), spread / (w * h));
  EXPECT_LT(kept, 0.5 * spread);
  const MatteResult m = matteOf(op, art.view(), {}, 50);
  EXPECT_EQ(m.alpha, a);
  EXPECT_FALSE(m.patch);
  EXPECT_TRUE(m.stats.fallback);
}

}  // namespace
}  // namespace kp
