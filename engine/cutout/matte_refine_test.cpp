/*
 * Checks the edge refinement on synthetic pictures whose true alpha is known, against a coarse 64
 * × 64 model mask built from that truth. Alpha and gradient errors are summed over the true edge
 * band, comparing the guided mask with the refined one, and patched colours are compared with the
 * object's colour. Further cases check that the guided mask is kept where colours cannot separate
 * and that hair gaps open only when a face is given. The last case checks that output bytes repeat
 * exactly and match a fixed hash.
 */
#include "engine/cutout/matte_refine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/cutout/guided_mask.h"
#include "engine/cutout/test_art.h"

namespace kp {
namespace {

constexpr Rgb8 kFg{150, 40, 60};

// A disc with hair-like strands 1 to 2 px wide leaving it, the object whose alpha is known.
std::vector<uint8_t> strandedDisc(int32_t w, int32_t h) {
  // Centre slightly below the middle, radius 0.28w. Nine strands at angles −2.6 + 0.26k radians
  // point upward, since y grows downward. They run from 0.9r to 1.55r along their direction, about
  // 1 px wide for odd k and 2 px wide for even k.
  const double cx = w * 0.5, cy = h * 0.55, r = w * 0.28;
  return test::coverage(w, h, [=](double x, double y) {
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) return true;
    for (int k = 0; k < 9; ++k) {  // strands fanning out upwards
      const double ang = -2.6 + k * 0.26, ux = std::cos(ang), uy = std::sin(ang);
      const double t = (x - cx) * ux + (y - cy) * uy, off = std::abs(-(x - cx) * uy + (y - cy) * ux);
      if (t > r * 0.9 && t < r * 1.55 && off <= (k % 2 ? 0.5 : 1.0)) return true;
    }
    return false;
  });
}

// The object over a background: plain white, or a saturated colour with ±12 levels of noise.
Raster composite(const std::vector<uint8_t>& alpha, int32_t w, int32_t h, bool noisy) {
  Raster r = test::filled(w, h, noisy ? Rgb8{40, 150, 210} : Rgb8{255, 255, 255});
  if (noisy) {
    // A fixed seed with a linear congruential step gives the same noise on every run. (seed >> 24)
    // % 25 − 12 spans −12..12 per channel.
    uint32_t seed = 12345;
    for (size_t i = 0; i < r.pixels.size(); i += 4)
      for (int c = 0; c < 3; ++c) {
        seed = seed * 1664525u + 1013904223u;
        r.pixels[i + c] = static_cast<uint8_t>(std::clamp<int>(r.pixels[i + c] + int((seed >> 24) % 25) - 12, 0, 255));
      }
  }
  test::paint(r, alpha, kFg);
  return r;
}

// What a model would answer: the true alpha at 64 × 64, blurred.
AiOp coarseModelMask(const std::vector<uint8_t>& alpha, int32_t w, int32_t h) {
  AiOp op;
  // matting must be true, or matteOf returns the guided mask unrefined.
  op.w = op.h = 64, op.matting = true;
  std::vector<double> small(64 * 64, 0), count(64 * 64, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Integer scaling puts each pixel into one of 64 × 64 cells; at w = 320 each cell is 5 px
      // wide.
      const int32_t k = (y * 64 / h) * 64 + x * 64 / w;
      small[k] += alpha[static_cast<size_t>(y) * w + x], count[k] += 1;
    }
  op.prob.resize(64 * 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      // 3 × 3 average of the cell means with clamped borders, rounded to a byte. When w and h are
      // at least 64, every cell has pixels, so count is never zero.
      double s = 0, n = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t xx = std::clamp(x + dx, 0, 63), yy = std::clamp(y + dy, 0, 63);
          s += small[yy * 64 + xx] / count[yy * 64 + xx], n += 1;
        }
      op.prob[y * 64 + x] = static_cast<uint8_t>(std::lround(s / n));
    }
  return op;
}

struct Errors {
  double sad = 0, gradient = 0;  // over the edge band, in alpha levels
};

// Sum of absolute alpha differences and of gradient differences over the true edge band (pixels
// within 3 px of a partly covered or edge pixel).
Errors alphaErrors(const std::vector<uint8_t>& got, const std::vector<uint8_t>& truth, int32_t w, int32_t h) {
  Errors e;
  auto at = [&](const std::vector<uint8_t>& a, int32_t x, int32_t y) {
    return double(a[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]);
  };
  // A pixel is in the band when any truth value within 3 px is strictly between 0 and 255. Sure
  // regions away from an edge add nothing.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      bool edge = false;
      for (int32_t dy = -3; dy <= 3 && !edge; ++dy)
        for (int32_t dx = -3; dx <= 3 && !edge; ++dx) {
          const double v = at(truth, x + dx, y + dy);
          edge = v > 0 && v < 255;
        }
      if (!edge) continue;
      e.sad += std::abs(at(got, x, y) - at(truth, x, y));
      // Central differences with clamped borders; the gradient error adds |gx − tx| + |gy − ty|.
      const double gx = at(got, x + 1, y) - at(got, x - 1, y), gy = at(got, x, y + 1) - at(got, x, y - 1);
      const double tx = at(truth, x + 1, y) - at(truth, x - 1, y), ty = at(truth, x, y + 1) - at(truth, x, y - 1);
      e.gradient += std::abs(gx - tx) + std::abs(gy - ty);
    }
  return e;
}

TEST(MatteRefine, RefinementBeatsTheGuidedMaskOnAKnownComposite) {
  const int32_t w = 320, h = 320;
  const auto truth = strandedDisc(w, h);
  for (const bool noisy : {false, true}) {
    const Raster picture = composite(truth, w, h, noisy);
    const AiOp op = coarseModelMask(truth, w, h);
    // The guided mask at strength 50 is the baseline the refinement must beat.
    const auto guided = aiAlpha(picture.view(), {}, op, 50);
    const MatteResult m = matteOf(op, picture.view(), {}, 50);
    ASSERT_FALSE(m.stats.fallback);
    ASSERT_TRUE(m.patch);
    const Errors before = alphaErrors(guided, truth, w, h), after = alphaErrors(m.alpha, truth, w, h);
    std::printf("%s: alpha error %.0f -> %.0f, gradient error %.0f -> %.0f, band %lld, patch %lld, confident %lld\n",
                noisy ? "noisy colour" : "white", before.sad, after.sad, before.gradient, after.gradient,
                static_cast<long long>(m.stats.bandPixels), static_cast<long long>(m.stats.refined),
                static_cast<long long>(m.stats.confident));
    // The refinement must cut the alpha error by more than 20 % and the gradient error by more
    // than 10 %.
    EXPECT_LT(after.sad, 0.8 * before.sad) << noisy;
    EXPECT_LT(after.gradient, 0.9 * before.gradient) << noisy;
    // Corrected colours of partly transparent pixels are nearer the object's colour than the raw mix.
    double raw = 0, fixed = 0;
    for (size_t k = 0; k < m.patch->band.size(); ++k) {
      // Patch indices address the picture at 4 bytes per pixel, while patch colours are 3 bytes
      // per entry.
      const uint8_t* p = &picture.pixels[4 * size_t{m.patch->band[k]}];
      const uint8_t* c = &m.patch->rgb[3 * k];
      raw += std::abs(p[0] - kFg.r) + std::abs(p[1] - kFg.g) + std::abs(p[2] - kFg.b);
      fixed += std::abs(c[0] - kFg.r) + std::abs(c[1] - kFg.g) + std::abs(c[2] - kFg.b);
    }
    std::printf("  patched colour error %.1f -> %.1f per pixel\n", raw / m.patch->band.size(), fixed / m.patch->band.size());
    // Corrected colours must be less than half as far from kFg as the raw mixed colours.
    EXPECT_LT(fixed, 0.5 * raw) << noisy;
  }
}

TEST(MatteRefine, GivesUpOrKeepsTheGuidedMaskWhereColoursCannotTell) {
  const int32_t w = 160, h = 120;
  const auto disc = test::coverage(w, h, test::disc(80, 60, 35));
  struct Case {
    const char* name;
    Rgb8 background, object;
    bool opaque;  // a model mask that is foreground everywhere
    bool fallback;
  } cases[] = {
      {"opaque mask", {255, 255, 255}, {20, 20, 120}, true, true},
      {"dark on dark", {22, 22, 22}, {30, 28, 26}, false, false},
  };
  for (const Case& c : cases) {
    Raster picture = test::filled(w, h, c.background);
    test::paint(picture, disc, c.object);
    AiOp op = coarseModelMask(disc, w, h);
    if (c.opaque) std::fill(op.prob.begin(), op.prob.end(), 255);
    const MatteResult m = matteOf(op, picture.view(), {}, 50);
    EXPECT_EQ(m.alpha, aiAlpha(picture.view(), {}, op, 50)) << c.name;
    EXPECT_EQ(m.stats.fallback, c.fallback) << c.name;
    EXPECT_EQ(m.patch.has_value(), !c.fallback) << c.name;
    if (!c.fallback) {
      EXPECT_GT(m.stats.bandPixels, 0) << c.name;
    }
    // Without matting, both cases must give the guided alpha and no patch.
    op.matting = false;
    const MatteResult plain = matteOf(op, picture.view(), {}, 50);
    EXPECT_FALSE(plain.patch) << c.name;
    EXPECT_EQ(plain.alpha, aiAlpha(picture.view(), {}, op, 50)) << c.name;
  }
}

// A head on a plain white wall: dark hair with gaps the wall shows through (the model filled them),
// a pale face almost as bright as the wall.
TEST(MatteRefine, HairGapsOnAWhiteWallOpenAndTheFaceStays) {
  const int32_t w = 300, h = 300;
  const double fx0 = 110, fx1 = 190, fy0 = 120, fy1 = 220;  // the face box, pixels
  const auto head = test::coverage(w, h, [](double x, double y) {
    const double dx = (x - 150) / 95, dy = (y - 150) / 115;
    return dx * dx + dy * dy <= 1 && y < 250;
  });
  const auto face = test::coverage(w, h, [](double x, double y) {
    const double dx = (x - 150) / 40, dy = (y - 172) / 52;
    return dx * dx + dy * dy <= 1;
  });
  // Three discs of radius 4 (r² = 16), painted in the wall colour inside the head; the model mask
  // comes from the head alone, so it covers them.
  const double holes[][2] = {{92, 70}, {208, 70}, {72, 120}};
  const auto gaps = test::coverage(w, h, [&](double x, double y) {
    for (const auto& c : holes)
      if ((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) <= 16) return true;
    return false;
  });
  Raster picture = test::filled(w, h, {246, 246, 246});
  test::paint(picture, head, {45, 30, 22});
  // The face is almost as bright as the wall, so unmixing alone could wrongly open it.
  test::paint(picture, face, {240, 236, 232});
  test::paint(picture, gaps, {246, 246, 246});
  AiOp op = coarseModelMask(head, w, h);
  op.face = FaceBox{fx0 / w, fy0 / h, fx1 / w, fy1 / h, 0.9};
  const MatteResult m = matteOf(op, picture.view(), {}, 50);
  ASSERT_TRUE(m.patch);
  // The gap centres must open below 40, and the face interior 135..164 × 140..209 must stay
  // exactly 255.
  for (const auto& c : holes) EXPECT_LT(m.alpha[static_cast<size_t>(c[1]) * w + static_cast<size_t>(c[0])], 40) << c[0];
  for (int32_t y = 140; y < 210; ++y)
    for (int32_t x = 135; x < 165; ++x) ASSERT_EQ(m.alpha[static_cast<size_t>(y) * w + x], 255) << x << "," << y;
  // Without the face the gaps stay as the model said.
  op.face.reset();
  const MatteResult plain = matteOf(op, picture.view(), {}, 50);
  // With no face the gap at (92, 70) stays as the model filled it.
  EXPECT_GT(plain.alpha[70 * w + 92], 200);
}

TEST(MatteRefine, TheSameInputsGiveTheSameBytes) {
  const int32_t w = 200, h = 160;
  const auto truth = strandedDisc(w, h);
  const Raster picture = composite(truth, w, h, true);
  AiOp op = coarseModelMask(truth, w, h);
  // A face box makes the hair repair and probe colours part of the compared output.
  op.face = FaceBox{0.4, 0.45, 0.6, 0.7, 0.9};
  const MatteResult a = matteOf(op, picture.view(), {}, 62), b = matteOf(op, picture.view(), {}, 62);
  EXPECT_EQ(a, b);
  // Native and wasm run this same case: equal hashes mean both builds give the same matte.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](uint8_t v) { hash = (hash ^ v) * 1099511628211ull; };
  for (const uint8_t v : a.alpha) mix(v);
  // Only the low two bytes of each index are mixed; 200 × 160 = 32000 is below 65536, so they hold
  // the whole index.
  for (const uint32_t i : a.patch->band) mix(static_cast<uint8_t>(i)), mix(static_cast<uint8_t>(i >> 8));
  for (const uint8_t v : a.patch->rgb) mix(v);
  EXPECT_EQ(hash, 16217947820214971297ull);
}

}  // namespace
}  // namespace kp
