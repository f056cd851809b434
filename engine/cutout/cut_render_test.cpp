/*
 * Checks the renderer against a synthetic logo whose true alpha is known: halo removal keeps
 * outline, fill and lettering colours; any rectangle or band reproduces the whole render byte for
 * byte; and cached stages give the uncached alpha. Other cases cover stroke erase and restore, the
 * contract and expand radii, and an enhance-only recipe. The banded mask smoothing is compared
 * with a plain whole-mask version, and recipe JSON parsing is checked, including a bad hex. One
 * case pins a hash of a full render so separate builds can compare bytes.
 */
#include "engine/cutout/cut_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/cutout/mask_smooth.h"
#include "engine/cutout/recipe_json.h"
#include "engine/cutout/test_art.h"

namespace kp {
namespace {

constexpr Rgb8 kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{250, 210, 0}, kRed{200, 20, 30};

// Holds the painted picture together with the coverage the painting used as ground-truth alpha.
struct Art {
  Raster image;
  std::vector<uint8_t> alpha;  // the artwork's true alpha
};

// A yellow disc with a 4-px black outline and a thin red bar (small lettering), on white.
Art outlinedLogo() {
  const int32_t w = 200, h = 140;
  Art a{test::filled(w, h, kWhite), {}};
  // Discs of radius 50 and 46 leave a 4-px black ring once the fill is painted over it.
  const auto outline = test::coverage(w, h, test::disc(80, 70, 50));
  const auto fill = test::coverage(w, h, test::disc(80, 70, 46));
  // The bar is only 2.5 px wide, so it has no opaque interior of its own.
  const auto bar = test::coverage(w, h, [](double x, double y) { return x >= 150 && x <= 152.5 && y >= 30 && y <= 110; });
  // Painted in this order, so the fill covers the inner part of the outline disc and the bar sits
  // on top.
  test::paint(a.image, outline, kBlack);
  test::paint(a.image, fill, kYellow);
  test::paint(a.image, bar, kRed);
  a.alpha.resize(outline.size());
  // The outer disc already covers the fill, so the maximum with the bar is the artwork's full
  // coverage.
  for (size_t i = 0; i < outline.size(); ++i) a.alpha[i] = std::max(outline[i], bar[i]);
  return a;
}

// Removes white from a seed near the top-left corner, which is background in these pictures.
// Smoothing is off so only the edge colouring changes edges.
CutRecipe whiteRemoval(double defringe) {
  ColourOp op;
  op.colour = kWhite;
  op.seed = {0.01, 0.01};
  CutRecipe r;
  r.ops.push_back(op);
  r.refine.defringe = defringe;
  r.refine.smooth = 0;
  return r;
}

TEST(CutRender, HaloRemovalKeepsOpaqueOutlinesAndLetteringTheirColour) {
  const Art art = outlinedLogo();
  CutRenderer renderer({art.image.view(), {}, {}});
  const CutRecipe recipe = whiteRemoval(100);
  const auto alpha = renderer.renderAlpha(recipe);
  const Raster out = renderer.renderRgba(recipe, alpha);
  auto rgb = [&](int32_t x, int32_t y) { const uint8_t* p = out.pixel(x, y); return Rgb8{p[0], p[1], p[2]}; };
  // 48 px from the centre lies between radii 46 and 50, the middle of the ring.
  EXPECT_EQ(rgb(80, 70 - 48), kBlack);   // middle of the outline
  EXPECT_EQ(rgb(80 - 48, 70), kBlack);
  // 40 px from the centre is inside the yellow fill.
  EXPECT_EQ(rgb(80, 70 - 40), kYellow);  // the fill beside it
  // x = 151 falls inside the bar's 150–152.5 span.
  EXPECT_EQ(rgb(151, 70), kRed);         // the thin bar
  EXPECT_EQ(out.pixel(151, 70)[3], 255);
  EXPECT_EQ(out.pixel(5, 5)[3], 0);

  // Edge pixels: alpha close to the truth and no light fringe on the visible ones.
  double alphaError = 0;
  int32_t edge = 0, light = 0;
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) {
      const size_t i = static_cast<size_t>(y) * out.width + x;
      // Only pixels with partial true coverage are edge pixels.
      if (art.alpha[i] == 0 || art.alpha[i] == 255) continue;
      ++edge;
      alphaError += std::abs(int(out.pixel(x, y)[3]) - int(art.alpha[i]));
      const uint8_t* p = out.pixel(x, y);
      // A visible pixel with all three channels above 160 counts as light fringe left from the
      // white background.
      if (p[3] >= 32 && p[0] > 160 && p[1] > 160 && p[2] > 160) ++light;
    }
  ASSERT_GT(edge, 100);
  // The mean alpha error must stay under 24 levels.
  EXPECT_LT(alphaError / edge, 24);
  EXPECT_EQ(light, 0);
}

TEST(CutRender, ARectangleAndBandsGiveTheBytesOfTheWholeRender) {
  const Art art = outlinedLogo();
  CutRenderer renderer({art.image.view(), {}, {}});
  const CutRecipe recipe = whiteRemoval(60);
  const auto alpha = renderer.renderAlpha(recipe);
  const Raster whole = renderer.renderRgba(recipe, alpha);
  // An arbitrary rectangle off the grid, compared row by row against the whole render.
  const PixelRect rect{37, 51, 60, 33};
  std::vector<uint8_t> part(static_cast<size_t>(rect.w) * rect.h * 4);
  renderer.renderInto(recipe, alpha, rect, part.data(), rect.w * 4);
  for (int32_t y = 0; y < rect.h; ++y)
    ASSERT_TRUE(std::equal(part.begin() + y * rect.w * 4, part.begin() + (y + 1) * rect.w * 4, whole.pixel(rect.x, rect.y + y)));
  // 140 rows in bands of 16 leave a last band of 12 rows at y0 = 128.
  for (int32_t y0 = 0; y0 < whole.height; y0 += 16) {
    const int32_t rows = std::min(16, whole.height - y0);
    std::vector<uint8_t> band(static_cast<size_t>(whole.width) * rows * 4);
    renderer.renderInto(recipe, alpha, {0, y0, whole.width, rows}, band.data(), whole.width * 4);
    ASSERT_TRUE(std::equal(band.begin(), band.end(), whole.pixel(0, y0))) << y0;
  }
}

// Native and wasm run this same case: equal hashes mean the two builds render the same bytes.
TEST(CutRender, BothBuildsRenderTheSameBytes) {
  const Art art = outlinedLogo();
  CutRecipe recipe = whiteRemoval(60);
  recipe.refine.smooth = 80, recipe.refine.expand = 5;
  // An erase stroke that runs through several points.
  recipe.strokes.push_back({StrokeMode::erase, 0.05, 0.3, 0.8, {0.1, 0.9, 0.5, 0.5, 0.7, 0.6}});
  // Denoise 40 with contrast on, read in the same order as the JSON case below.
  recipe.enhance = EnhanceSettings{40, true};
  CutRenderer renderer({art.image.view(), {}, {}});
  const Raster out = renderer.renderRgba(recipe, renderer.renderAlpha(recipe));
  // FNV-1a over every output byte.
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t b : out.pixels) hash = (hash ^ b) * 1099511628211ull;
  EXPECT_EQ(hash, 2235323137852294185ull);
}

TEST(CutRender, CachedStagesGiveTheUncachedAlpha) {
  const Art art = outlinedLogo();
  CutRecipe recipe = whiteRemoval(60);
  recipe.refine.smooth = 80, recipe.refine.contract = 3;
  CutRenderer cached({art.image.view(), {}, {}}), plain({art.image.view(), {}, {}}, false);
  const auto first = cached.renderAlpha(recipe, {"m1", "r1"});
  // The second call hits the refined key and must return the same bytes.
  EXPECT_EQ(cached.renderAlpha(recipe, {"m1", "r1"}), first);
  // The renderer built without caching recomputes every stage.
  EXPECT_EQ(plain.renderAlpha(recipe), first);
}

TEST(CutRender, StrokesEraseAndRestore) {
  const Raster art = test::filled(100, 100, kRed);
  CutRenderer renderer({art.view(), {}, {}});
  CutRecipe recipe;
  // The 100 × 100 red square has full alpha, so the strokes alone decide the mask.
  recipe.strokes.push_back({StrokeMode::erase, 0.2, 1, 1, {0.5, 0.5, 0.5, 0.5}});
  auto alpha = renderer.renderAlpha(recipe);
  EXPECT_EQ(alpha[50 * 100 + 50], 0);
  EXPECT_EQ(alpha[50 * 100 + 61], 255);  // outside the 10-px radius
  recipe.strokes.push_back({StrokeMode::restore, 0.1, 1, 0.5, {0.5, 0.5}});
  alpha = renderer.renderAlpha(recipe);
  // The restore at opacity 0.5 brings the centre back to 128 of 255.
  EXPECT_EQ(alpha[50 * 100 + 50], 128);
  // 8 px from the centre is outside the restore but inside the erase, so the pixel stays erased.
  EXPECT_EQ(alpha[50 * 100 + 58], 0);
}

TEST(CutRender, ContractAndExpandMoveTheEdgeByTheirRadius) {
  Raster art = test::filled(120, 120, kWhite);
  test::paint(art, test::coverage(120, 120, [](double x, double y) { return x >= 40 && x < 80 && y >= 40 && y < 80; }), kBlack);
  CutRenderer renderer({art.view(), {}, {}});  // u = 0.12: radius round(30 × 0.12) = 4
  CutRecipe recipe = whiteRemoval(0);
  recipe.refine.contract = 30;
  auto alpha = renderer.renderAlpha(recipe);
  // A radius of 4 moves the left edge from 40 to 44.
  EXPECT_EQ(alpha[60 * 120 + 43], 0);
  EXPECT_EQ(alpha[60 * 120 + 44], 255);
  recipe.refine.contract = 0, recipe.refine.expand = 30;
  alpha = renderer.renderAlpha(recipe);
  // Expanding by 4 moves the edge out to 36.
  EXPECT_EQ(alpha[60 * 120 + 36], 255);
  EXPECT_EQ(alpha[60 * 120 + 35], 0);
}

// The smoothing's integer box blurs, written plainly over the whole mask.
std::vector<uint8_t> plainSmooth(std::vector<uint8_t> m, int32_t w, int32_t h, double sigma) {
  std::vector<int32_t> v(m.begin(), m.end());
  // Works in fixed point: each value times 256.
  for (auto& x : v) x *= 256;
  auto pass = [&](bool vertical, int32_t r) {
    std::vector<int32_t> src = v;
    const int32_t n = vertical ? h : w, lines = vertical ? w : h;
    for (int32_t l = 0; l < lines; ++l)
      for (int32_t i = 0; i < n; ++i) {
        int64_t sum = 0, count = 0;
        // The window is clipped at the ends, and the divisor shrinks with it. The division rounds
        // to the nearest.
        for (int32_t j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j, ++count)
          sum += vertical ? src[j * w + l] : src[l * w + j];
        (vertical ? v[i * w + l] : v[l * w + i]) = static_cast<int32_t>((sum + count / 2) / count);
      }
  };
  // All horizontal passes run before any vertical pass.
  const auto radii = gaussianBoxRadii(sigma);
  for (const int32_t r : radii) pass(false, r);
  for (const int32_t r : radii) pass(true, r);
  for (size_t i = 0; i < m.size(); ++i) {
    const double b = m[i] / 255.0, s0 = v[i] / (255.0 * 256);
    // Stretches the blurred value around 0.5 by a factor of 1 + 0.5σ.
    const double s = std::clamp((s0 - 0.5) * (1 + 0.5 * sigma) + 0.5, 0.0, 1.0);
    // Blends from the original towards the stretched value, weighted by smoothstep of how far the
    // blur moved the pixel.
    m[i] = static_cast<uint8_t>(std::floor((b + (s - b) * smoothstep(0.02, 0.1, std::fabs(s0 - b))) * 255 + 0.5));
  }
  return m;
}

TEST(MaskSmooth, BandsGiveThePlainBlur) {
  // 700 rows spans several of the smoother's bands.
  const int32_t w = 37, h = 700;  // several bands of rows
  std::vector<uint8_t> m(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) m[y * w + x] = ((x / 5 + y / 9) % 3 == 0) ? 255 : (x * y) % 7 == 0 ? 90 : 0;
  // Sigmas small, medium and large give different box radii.
  for (const double sigma : {0.8, 3.4, 9.0}) {
    std::vector<uint8_t> banded = m;
    smoothMaskInPlace(banded, w, h, sigma);
    EXPECT_EQ(banded, plainSmooth(m, w, h, sigma)) << sigma;
  }
}

TEST(RecipeJson, ReadsTheInterfacesRecordAndNeverReadsABadHexAsBlack) {
  const CutRecipe r = parseCutRecipe(
      R"({"ops":[{"kind":"color","hex":"#FFfFff","seed":{"x":0.1,"y":0.2},"tolerance":40,"softness":10,"cleanup":0,"mode":"global"},)"
      R"({"kind":"color","hex":"nada","seed":{"x":0,"y":0}}],)"
      R"("strokes":[{"mode":"restore","size":0.1,"hardness":0.5,"opacity":1,"pts":[0.1,0.1,0.2,0.2]}],)"
      R"("refine":{"smooth":10,"contract":0,"expand":2,"defringe":100,"strength":50},"enhance":{"denoise":30,"contrast":true}})");
  ASSERT_EQ(r.ops.size(), 2u);
  const auto& white = std::get<ColourOp>(r.ops[0]);
  EXPECT_EQ(white.colour, kWhite);
  EXPECT_EQ(white.mode, ColourMode::global);
  EXPECT_EQ(white.tolerance, 40);
  EXPECT_FALSE(std::get<ColourOp>(r.ops[1]).colour);
  EXPECT_EQ(r.strokes.at(0).mode, StrokeMode::restore);
  EXPECT_EQ(r.refine.defringe, 100);
  EXPECT_EQ(r.enhance, (EnhanceSettings{30, true}));
  // An AI operation without a mask is rejected with UserError.
  EXPECT_THROW((void)parseCutRecipe(R"({"ops":[{"kind":"ai","w":2,"h":2}]})"), UserError);  // no mask given
}

}  // namespace
}  // namespace kp

namespace kp {
namespace {

TEST(CutRender, AnEnhanceOnlyRecipeDenoisesColoursAndKeepsAlphaAndEdges) {
  // Left half black, right half white, both with ±12 of noise; a transparent corner.
  Raster art = test::filled(40, 20, kBlack);
  // A linear congruential generator; state >> 27 is 0–31, so n lies in −16..15.
  uint32_t state = 7;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      state = state * 1664525u + 1013904223u;
      const int n = static_cast<int>(state >> 27) - 16;
      uint8_t* p = art.pixel(x, y);
      // Base grey 40 on the left half and 215 on the right, so the edge is at x = 20.
      const int base = x < 20 ? 40 : 215;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(base + n);
    }
  // One transparent pixel, which the enhance-only render must keep at alpha 0.
  art.pixel(0, 0)[3] = 0;
  CutRenderer renderer({art.view(), {}, {}});
  CutRecipe recipe;
  recipe.enhance = EnhanceSettings{60, false};
  const auto alpha = renderer.renderAlpha(recipe);
  const Raster out = renderer.renderRgba(recipe, alpha);
  EXPECT_EQ(out.pixel(0, 0)[3], 0);
  EXPECT_EQ(out.pixel(5, 5)[3], 255);
  // Measured on the red channel over rows 2–17 and 14 columns, away from the picture border.
  auto spread = [](const Raster& r, int32_t x0) {  // standard deviation inside the black half
    double s = 0, s2 = 0, n = 0;
    for (int32_t y = 2; y < 18; ++y)
      for (int32_t x = x0; x < x0 + 14; ++x) s += r.pixel(x, y)[0], s2 += r.pixel(x, y)[0] * r.pixel(x, y)[0], ++n;
    return std::sqrt(s2 / n - (s / n) * (s / n));
  };
  // Denoising must at least halve the spread.
  EXPECT_LT(spread(out, 3), spread(art, 3) / 2);
  // The columns on either side of x = 20 must stay far apart.
  EXPECT_LT(out.pixel(19, 10)[0], 70);   // the edge stays sharp
  EXPECT_GT(out.pixel(20, 10)[0], 185);
}

}  // namespace
}  // namespace kp
