#include "engine/cutout/guided_mask.h"

#include <gtest/gtest.h>

#include "engine/cutout/cut_render.h"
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

}  // namespace
}  // namespace kp
