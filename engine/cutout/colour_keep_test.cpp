#include "engine/cutout/colour_keep.h"

#include <gtest/gtest.h>

#include "engine/cutout/border_colour.h"
#include "engine/cutout/test_art.h"

namespace kp {
namespace {

constexpr Rgb8 kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{200, 20, 30};

ColourOp removal(std::optional<Rgb8> colour, ColourMode mode = ColourMode::connected) {
  ColourOp op;
  op.colour = colour;
  op.seed = {0.01, 0.01};
  op.mode = mode;
  return op;
}

// A black ring with white inside it on white, and a red disc.
Raster ringArt() {
  Raster r = test::filled(120, 90, kWhite);
  test::paint(r, test::coverage(120, 90, test::ring(45, 45, 18, 28)), kBlack);
  test::paint(r, test::coverage(120, 90, test::disc(95, 45, 10)), kRed);
  return r;
}

uint8_t at(const std::vector<uint8_t>& m, int32_t w, int32_t x, int32_t y) { return m[static_cast<size_t>(y) * w + x]; }

TEST(BorderColour, FindsAWhiteBorderWithAllEightSeeds) {
  const Raster art = ringArt();
  const auto b = detectBorderColour(art.view());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->colour, kWhite);
  EXPECT_DOUBLE_EQ(b->confidence, 1);
  EXPECT_EQ(b->tolerance, 25);
  EXPECT_EQ(b->seeds.size(), 8u);
  EXPECT_NEAR(b->seeds[0].x, 2.5 / 120, 1e-12);  // inset min(band, 2) = 2
}

TEST(BorderColour, NoDominantColourGivesNone) {
  Raster art = test::filled(64, 64, kWhite);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      uint8_t* p = art.pixel(x, y);
      p[0] = static_cast<uint8_t>((x * 37 + y * 11) % 256), p[1] = static_cast<uint8_t>((x * 5 + y * 71) % 256);
    }
  EXPECT_FALSE(detectBorderColour(art.view()));
}

TEST(ColourKeep, ConnectedKeepsEnclosedBackgroundGlobalRemovesIt) {
  const Raster art = ringArt();
  const CutPicture pic{art.view(), {}, {}};
  const auto connected = colourKeepMask(pic, removal(kWhite));
  const auto global = colourKeepMask(pic, removal(kWhite, ColourMode::global));
  EXPECT_EQ(at(connected, 120, 3, 3), 0);
  EXPECT_EQ(at(connected, 120, 45, 45), 255);  // inside the ring
  EXPECT_EQ(at(global, 120, 45, 45), 0);
  EXPECT_EQ(at(connected, 120, 45, 20), 255);  // the ring itself
  EXPECT_EQ(at(connected, 120, 95, 45), 255);  // the red disc
}

TEST(ColourKeep, ZeroToleranceRemovesOnlyTheExactColour) {
  Raster art = test::filled(20, 10, kWhite);
  art.pixel(5, 5)[0] = 254;
  ColourOp op = removal(kWhite, ColourMode::global);
  op.tolerance = 0, op.softness = 0, op.cleanup = 0;
  const auto m = colourKeepMask({art.view(), {}, {}}, op);
  EXPECT_EQ(at(m, 20, 4, 5), 0);
  EXPECT_EQ(at(m, 20, 5, 5), 255);
}

TEST(ColourKeep, AnInvalidColourRemovesNothing) {
  const Raster art = test::filled(16, 16, kBlack);
  const auto m = colourKeepMask({art.view(), {}, {}}, removal(std::nullopt, ColourMode::global));
  EXPECT_EQ(std::count(m.begin(), m.end(), 255), 256);
}

TEST(ColourKeep, CleanupRemovesNearWhiteSpecksButNotAColouredDot) {
  Raster art = test::filled(80, 40, kWhite);
  for (int32_t y = 10; y < 12; ++y)
    for (int32_t x = 10; x < 12; ++x) art.pixel(x, y)[2] = 200;  // a pale speck, distance above τ + σ
  test::paint(art, test::coverage(80, 40, test::disc(50, 20, 2)), kRed);  // the dot of an "i"
  const CutPicture pic{art.view(), {}, {}};
  ColourOp op = removal(kWhite);
  op.cleanup = 0;
  EXPECT_EQ(at(colourKeepMask(pic, op), 80, 10, 10), 255);
  op.cleanup = 50;
  const auto cleaned = colourKeepMask(pic, op);
  EXPECT_EQ(at(cleaned, 80, 10, 10), 0);
  EXPECT_EQ(at(cleaned, 80, 50, 20), 255);
}

TEST(ColourKeep, SeedsSnapToTheBackgroundAndUnsnappableSeedsKeepEverything) {
  const Raster art = ringArt();
  const CutPicture pic{art.view(), {}, {}};
  ColourOp op = removal(kWhite);
  op.seed = {45.0 / 120, 17.5 / 90};  // on the ring's outer edge, background within reach
  EXPECT_EQ(at(colourKeepMask(pic, op), 120, 3, 3), 0);
  op.seed = {45.0 / 120, 22.5 / 90};  // inside the black ring: nothing near is white
  const auto none = colourKeepMask(pic, op);
  EXPECT_EQ(std::count(none.begin(), none.end(), 255), 120 * 90);
}

TEST(ColourKeep, ACropFloodsThroughTheWholePicture) {
  // The crop shows the inside of a U-shaped black wall; its white connects to the border only
  // outside the crop (below).
  Raster full = test::filled(100, 100, kWhite);
  for (int32_t y = 10; y < 90; ++y)
    for (int32_t x = 10; x < 90; ++x)
      if (x < 20 || x >= 80 || y < 20) std::fill_n(full.pixel(x, y), 3, uint8_t{0});
  const NormRect frame{0.1, 0.1, 0.8, 0.5};
  Raster crop(80, 50);
  for (int32_t y = 0; y < 50; ++y) std::copy_n(full.pixel(10, 10 + y), 80 * 4, crop.pixel(0, y));
  ColourOp op = removal(kWhite);
  op.seed = {0.02, 0.02};  // outside the crop, on the full picture's border
  const auto withFull = colourKeepMask({crop.view(), frame, full.view()}, op);
  EXPECT_EQ(at(withFull, 80, 40, 30), 0);  // inside the U, connected below the crop
  EXPECT_EQ(at(withFull, 80, 5, 30), 255);  // the wall
}

TEST(ColourKeep, CachedMapsAndPerPixelDistancesGiveTheSameMask) {
  const Raster art = ringArt();
  const CutPicture pic{art.view(), {}, {}};
  DistanceMaps maps;
  for (const ColourMode mode : {ColourMode::connected, ColourMode::global}) {
    const ColourOp op = removal(kWhite, mode);
    EXPECT_EQ(colourKeepMask(pic, op, {&maps, nullptr}), colourKeepMask(pic, op));
  }
}

}  // namespace
}  // namespace kp
