/*
 * Tests the artwork analysis, the painted-checkerboard finder and remover, and the block grid on
 * rasters built in memory: disks on transparency, a glyph, seeded noise, checkerboards and an
 * enlarged random sprite. The pixel generator uses a fixed seed, so each noisy image is the same
 * on every run, and exact reason strings and palette values can be asserted.
 */
#include "engine/imaging/analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/json.h"
#include "engine/imaging/block_grid.h"
#include "engine/imaging/painted_checkerboard.h"

namespace {

using kp::ArtworkKind;
using kp::Raster;
using Rgba = std::array<uint8_t, 4>;

// This is a linear congruential step. The shift drops the 8 low bits, which are the least random,
// so results lie in 0..2^24-1.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

void set(Raster& r, int32_t x, int32_t y, Rgba c) { std::memcpy(r.pixel(x, y), c.data(), 4); }

Raster filled(int32_t w, int32_t h, Rgba c) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) set(r, x, y, c);
  return r;
}

void disk(Raster& r, double cx, double cy, double radius, Rgba c) {
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) set(r, x, y, c);
}

// Grey/white squares of `size` px as an editor paints "transparency", offset so the edges cut squares.
Raster checkerboard(int32_t w, int32_t h, int32_t size, uint8_t light, uint8_t dark) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The +5 and +3 offsets cut the first row and column of squares short. For example, with
      // size 16, x=0 gives 5/16=0 and x=11 gives 16/16=1, so the first column of squares is 11 px
      // wide.
      const uint8_t g = ((x + 5) / size + (y + 3) / size) % 2 ? dark : light;
      set(r, x, y, {g, g, g, 255});
    }
  return r;
}

constexpr Rgba kTransparent{0, 0, 0, 0}, kRed{200, 30, 30, 255}, kNavy{20, 30, 110, 255}, kGold{240, 190, 40, 255};

TEST(Analysis, ThreeFlatColoursOnTransparencyAreALogo) {
  Raster logo = filled(300, 200, kTransparent);
  // Red, at radius 60, keeps the largest area even after navy is drawn over part of it; the
  // palette-order check relies on this.
  disk(logo, 80, 100, 60, kRed);
  disk(logo, 170, 90, 45, kNavy);
  disk(logo, 240, 120, 50, kGold);
  const kp::ImageAnalysis a = kp::analyzeImage(logo.view());
  EXPECT_EQ(a.suggested, ArtworkKind::logo);
  EXPECT_EQ(a.reason, "Cores chapadas: 3 cores principais.");
  ASSERT_EQ(a.palette.size(), 3u);
  EXPECT_EQ(a.palette[0].rgb, (std::array<int32_t, 3>{200, 30, 30}));  // the largest area first
  EXPECT_GT(a.transparentShare, 0.3);
  EXPECT_EQ(a.blockSize, 1);
  EXPECT_FALSE(a.fakeBackground);
  EXPECT_EQ(a.width, 300);
}

TEST(Analysis, OneColourGlyph) {
  Raster glyph = filled(120, 160, kTransparent);
  for (int32_t y = 20; y < 140; ++y)
    for (int32_t x = 20; x < 100; ++x)
      if (x < 45 || y >= 115) set(glyph, x, y, {10, 10, 10, 255});  // an "L"
  const kp::ImageAnalysis a = kp::analyzeImage(glyph.view());
  EXPECT_EQ(a.suggested, ArtworkKind::logo);
  EXPECT_EQ(a.reason, "Cores chapadas: 1 cor principal.");
}

TEST(Analysis, AlmostFullyTransparent) {
  Raster r = filled(1000, 1000, kTransparent);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x) set(r, 500 + x, 500 + y, kRed);
  const kp::ImageAnalysis a = kp::analyzeImage(r.view());
  EXPECT_EQ(a.suggested, ArtworkKind::illustration);
  EXPECT_EQ(a.reason, "Imagem quase toda transparente.");
  // 30 × 30 = 900 opaque pixels in a million leave 999,100 transparent, which is 0.9991.
  EXPECT_NEAR(a.transparentShare, 0.9991, 1e-4);
}

TEST(Analysis, GradientNoiseIsAPhoto) {
  Raster r(400, 300);
  uint32_t seed = 5;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      // Each channel is its gradient base plus noise in -20..20, clamped to 0..255. The noise
      // breaks up flat neighbourhoods, so flatShare stays low.
      auto v = [&](int base) { return static_cast<uint8_t>(std::clamp<int>(base + int(nextRandom(seed) % 41) - 20, 0, 255)); };
      set(r, x, y, {v(x * 255 / 400), v(y * 255 / 300), v(128), 255});
    }
  const kp::ImageAnalysis a = kp::analyzeImage(r.view());
  EXPECT_EQ(a.suggested, ArtworkKind::photo);
  EXPECT_EQ(a.reason, "Muitos tons e texturas (aparência de fotografia).");
  EXPECT_LT(a.flatShare, 0.2);
}

TEST(Analysis, PaintedCheckerboardBehindALogoBecomesTransparency) {
  // The squares are 16 px, in grey levels 255 and 204, which the detector must report back.
  Raster art = checkerboard(400, 300, 16, 255, 204);
  disk(art, 150, 150, 90, kRed);
  disk(art, 280, 140, 60, kNavy);
  const kp::ImageAnalysis a = kp::analyzeImage(art.view());
  ASSERT_TRUE(a.fakeBackground);
  EXPECT_EQ(*a.fakeBackground, (kp::FakeBackground{255, 204, 16}));
  EXPECT_EQ(a.suggested, ArtworkKind::logo);
  EXPECT_EQ(a.reason, "Cores chapadas: 2 cores principais.");
  EXPECT_GT(a.transparentShare, 0.5);  // the squares are gone
  EXPECT_EQ(a.blockSize, 1);           // and their invisible greys are no block pattern

  const Raster cleaned = kp::removePaintedCheckerboard(art.view(), *a.fakeBackground);
  // Pixel (2,2) is a light square outside both disks, so removal must zero all four bytes.
  // (150,150) is the red disk's centre and stays opaque.
  EXPECT_EQ(std::memcmp(cleaned.pixel(2, 2), "\0\0\0\0", 4), 0);
  EXPECT_EQ(cleaned.pixel(399, 299)[3], 0);
  EXPECT_EQ(cleaned.pixel(150, 150)[3], 255);
}

// Speckled flat colours fall short of the tight share on their own; over a checkerboard they still read
// as graphic art.
TEST(Analysis, SpeckledLogoOverACheckerboardMentionsIt) {
  Raster art = checkerboard(400, 300, 16, 255, 204);
  disk(art, 150, 150, 90, kRed);
  disk(art, 280, 140, 60, kNavy);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      uint8_t* p = art.pixel(x, y);
      // Every tenth pixel in a diagonal pattern is brightened by 10 per channel. The p[0] != p[1]
      // test skips the grey checkerboard pixels, so only the coloured disks are speckled.
      if ((x * 7 + y * 3) % 10 == 0 && p[0] != p[1]) p[0] += 10, p[1] += 10, p[2] += 10;
    }
  const kp::ImageAnalysis a = kp::analyzeImage(art.view());
  ASSERT_TRUE(a.fakeBackground);
  EXPECT_GE(a.tightShare, 0.85);
  EXPECT_LT(a.tightShare, 0.95);
  EXPECT_EQ(a.suggested, ArtworkKind::logo);
  EXPECT_EQ(a.reason, "Arte gráfica com 2 cores principais sobre fundo quadriculado.");
}

TEST(Analysis, CheckerboardOnlyTestedFrom48Pixels) {
  // A 47 px side is one short of the minimum, whichever dimension it is; 48 × 48 is found.
  EXPECT_FALSE(kp::findPaintedCheckerboard(checkerboard(47, 200, 5, 255, 204).view()));
  EXPECT_FALSE(kp::findPaintedCheckerboard(checkerboard(200, 47, 5, 255, 204).view()));
  EXPECT_EQ(kp::findPaintedCheckerboard(checkerboard(48, 48, 5, 255, 204).view()), (kp::FakeBackground{255, 204, 5}));
  EXPECT_FALSE(kp::analyzeImage(checkerboard(40, 40, 5, 255, 204).view()).fakeBackground);
}

TEST(Analysis, EnlargedSpriteBlockSize) {
  const std::array<Rgba, 5> colours{kRed, kNavy, kGold, Rgba{255, 255, 255, 255}, kTransparent};
  Raster sprite(64, 64);
  uint32_t seed = 17;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) set(sprite, x, y, colours[nextRandom(seed) % colours.size()]);
  // With crop 3, the image starts 3 px into a block, so the first whole block begins at 5. The (8
  // - crop) % 8 phase encodes this; crop 0 gives phase 0.
  for (const int32_t crop : {0, 3}) {  // the enlarged image may start in the middle of a block
    Raster big(512 - crop, 512 - crop);
    for (int32_t y = 0; y < big.height; ++y)
      for (int32_t x = 0; x < big.width; ++x) std::memcpy(big.pixel(x, y), sprite.pixel((x + crop) / 8, (y + crop) / 8), 4);
    const kp::BlockGrid grid = kp::findBlockGrid(big.view());
    EXPECT_EQ(grid, (kp::BlockGrid{8, (8 - crop) % 8, (8 - crop) % 8})) << "crop " << crop;
    const Raster blocks = kp::sampleBlocks(big.view(), grid);
    // Block (1,1) is read at phase + 8 + 4. With crop 0 that is pixel 12, which maps to sprite 1;
    // with crop 3 it is pixel 17, and (17 + 3) / 8 gives sprite 2.
    EXPECT_EQ(blocks.pixel(1, 1)[0], sprite.pixel(crop ? 2 : 1, crop ? 2 : 1)[0]);
    EXPECT_EQ(kp::analyzeImage(big.view()).blockSize, 8);
  }
  // The unenlarged sprite changes colour at nearly every pixel, so no size from 2 to 12 gathers 97
  // % of the positions in one residue, and the size stays 1.
  EXPECT_EQ(kp::analyzeImage(sprite.view()).blockSize, 1);
}

TEST(Analysis, JsonCarriesEveryField) {
  kp::ImageAnalysis a;
  a.width = 3, a.height = 2, a.transparentShare = 0.5, a.flatShare = 1, a.paletteCoverage = 0.25, a.tightShare = 0.125;
  a.palette = {{{255, 0, 7}, 0.75}};
  a.blockSize = 4;
  a.fakeBackground = kp::FakeBackground{255, 204, 16};
  a.suggested = ArtworkKind::logo;
  a.reason = "Arte gráfica com 1 cor principal sobre fundo quadriculado.";
  EXPECT_EQ(kp::analysisToJson(a),
            R"({"width":3,"height":2,"transparentShare":0.5,"flatShare":1,"palette":[{"rgb":[255,0,7],"share":0.75}],)"
            R"("paletteCoverage":0.25,"tightShare":0.125,"blockSize":4,"fakeBackground":{"light":255,"dark":204,"size":16},)"
            R"("suggested":"logo","reason":"Arte gráfica com 1 cor principal sobre fundo quadriculado."})");
  // Dropping the background and switching the kind exercises the null branch and another kind
  // name, checked by parsing the output back rather than by exact text.
  a.fakeBackground.reset();
  a.suggested = ArtworkKind::photo;
  const kp::JsonValue parsed = kp::parseJson(kp::analysisToJson(a), "json");
  EXPECT_EQ(parsed.find("fakeBackground")->type, kp::JsonValue::Type::null);
  EXPECT_EQ(parsed.find("suggested")->string, "photo");
}

}  // namespace
