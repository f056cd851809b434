#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/cutout/cut_render.h"
#include "engine/cutout/matte_refine.h"
#include "engine/cutout/test_art.h"

namespace kp {
namespace {

// A red disc with thin strands over a noisy blue, drawn at w × h with 2 × 2 samples per pixel; the
// same drawing at any size (coordinates relative to the picture).
struct Scene {
  Raster picture;
  std::vector<uint8_t> truth;
};

Scene scene(int32_t w, int32_t h) {
  double dirs[7][2];
  for (int k = 0; k < 7; ++k) dirs[k][0] = std::cos(-2.5 + k * 0.3), dirs[k][1] = std::sin(-2.5 + k * 0.3);
  auto inside = [&](double x, double y) {  // x, y in 0..1 of the width
    const double cx = 0.5, cy = 0.42, r = 0.2;
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) return true;
    if (y > cy) return false;
    for (const auto& [ux, uy] : dirs) {
      const double t = (x - cx) * ux + (y - cy) * uy, off = std::abs(-(x - cx) * uy + (y - cy) * ux);
      if (t > r * 0.9 && t < r * 1.5 && off <= 0.0015) return true;
    }
    return false;
  };
  Scene s{test::filled(w, h, {40, 150, 210}), std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int n = 0;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) n += inside((x + 0.25 + 0.5 * sx) / w, (y + 0.25 + 0.5 * sy) / w);
      s.truth[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(n * 255 / 4);
    }
  uint32_t seed = 99;
  for (size_t i = 0; i < s.picture.pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      s.picture.pixels[i + c] = static_cast<uint8_t>(std::clamp<int>(s.picture.pixels[i + c] + int((seed >> 24) % 17) - 8, 0, 255));
    }
  test::paint(s.picture, s.truth, {200, 30, 40});
  return s;
}

// The model's answer: the true alpha averaged to 48 × 36 (the same for every picture size).
AiOp modelMask(const std::vector<uint8_t>& truth, int32_t w, int32_t h) {
  AiOp op;
  op.w = 48, op.h = 36, op.matting = true;
  std::vector<double> sum(48 * 36, 0), count(48 * 36, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t k = (y * 36 / h) * 48 + x * 48 / w;
      sum[k] += truth[static_cast<size_t>(y) * w + x], count[k] += 1;
    }
  for (size_t k = 0; k < sum.size(); ++k) op.prob.push_back(static_cast<uint8_t>(std::lround(sum[k] / count[k])));
  return op;
}

TEST(MatteRender, TheRefinedMattesCutAndColoursReachTheRender) {
  const Scene s = scene(320, 240);
  CutRecipe recipe;
  recipe.ops.push_back(modelMask(s.truth, 320, 240));
  recipe.refine.smooth = 0, recipe.refine.defringe = 100;
  CutRenderer renderer({s.picture.view(), {}, {}});
  const auto alpha = renderer.renderAlpha(recipe);
  const MatteResult m = matteOf(std::get<AiOp>(recipe.ops[0]), s.picture.view(), {}, recipe.refine.strength);
  ASSERT_TRUE(m.patch);
  EXPECT_EQ(alpha, m.alpha);
  const Raster out = renderer.renderRgba(recipe, alpha);
  std::vector<int> last(alpha.size(), -1);
  for (size_t e = 0; e < m.patch->band.size(); ++e) last[m.patch->band[e]] = static_cast<int>(e);
  int checked = 0;
  for (size_t i = 0; i < last.size(); ++i) {
    if (last[i] < 0) continue;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(out.pixels[4 * i + c], m.patch->rgb[3 * last[i] + c]) << i;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  // A rectangle renders the bytes of the whole render there.
  const PixelRect rect{100, 40, 90, 70};
  std::vector<uint8_t> part(static_cast<size_t>(rect.w) * rect.h * 4);
  renderer.renderInto(recipe, alpha, rect, part.data(), rect.w * 4);
  for (int32_t y = 0; y < rect.h; ++y)
    ASSERT_TRUE(std::equal(part.begin() + y * rect.w * 4, part.begin() + (y + 1) * rect.w * 4, out.pixel(rect.x, rect.y + y))) << y;
  // Without refinement the mask is the guided one and the colours are not the matte's.
  std::get<AiOp>(recipe.ops[0]).matting = false;
  EXPECT_NE(renderer.renderAlpha(recipe), alpha);
}

// The same recipe on a 1024-px and a 4096-px picture of one scene cuts the same (radii follow the
// picture's scale): the large alpha averaged down 4 × 4 matches the small one.
TEST(MatteRender, TheSameCutAt1024And4096) {
  const int32_t w = 4096, h = 3072, f = 4;
  const Scene big = scene(w, h);
  Scene small{Raster(w / f, h / f), std::vector<uint8_t>(static_cast<size_t>(w / f) * (h / f))};
  for (int32_t y = 0; y < h / f; ++y)
    for (int32_t x = 0; x < w / f; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int32_t dy = 0; dy < f; ++dy)
          for (int32_t dx = 0; dx < f; ++dx) sum += big.picture.pixel(x * f + dx, y * f + dy)[c];
        small.picture.pixel(x, y)[c] = static_cast<uint8_t>((sum + 8) / 16);
      }
  CutRecipe recipe;
  recipe.ops.push_back(modelMask(big.truth, w, h));
  const auto a = CutRenderer({small.picture.view(), {}, {}}, false).renderAlpha(recipe);
  const auto b = CutRenderer({big.picture.view(), {}, {}}, false).renderAlpha(recipe);
  double diff = 0;
  int64_t edge = 0, far = 0;
  for (int32_t y = 0; y < h / f; ++y)
    for (int32_t x = 0; x < w / f; ++x) {
      int sum = 0;
      for (int32_t dy = 0; dy < f; ++dy)
        for (int32_t dx = 0; dx < f; ++dx) sum += b[static_cast<size_t>(y * f + dy) * w + x * f + dx];
      const int va = a[static_cast<size_t>(y) * (w / f) + x], vb = (sum + 8) / 16;
      if ((va == 0 || va == 255) && va == vb) continue;
      ++edge, diff += std::abs(va - vb), far += std::abs(va - vb) > 64;
    }
  std::printf("pixels that are not both the same sure value: %lld, mean difference %.1f, differing by more than 64: %lld\n",
              static_cast<long long>(edge), diff / edge, static_cast<long long>(far));
  EXPECT_LT(diff / edge, 20);
  EXPECT_LT(far, edge / 10);
}

}  // namespace
}  // namespace kp
