#include "engine/cutout/flat_art.h"

#include <gtest/gtest.h>

#include "engine/cutout/test_art.h"

namespace kp {
namespace {

TEST(FlatArt, ALogoOnWhiteIsCutByColourWithItsShare) {
  // A hard-edged red square on white: 64 % background.
  Raster art = test::filled(250, 250, {255, 255, 255});
  test::paint(art, test::coverage(250, 250, [](double x, double y) { return x >= 50 && x < 200 && y >= 50 && y < 200; }), {200, 20, 30});
  const Raster thumb = flatArtThumbnail(art.view());
  EXPECT_TRUE(isFlatArt(thumb.view()));
  const auto cut = flatCut(thumb.view());
  ASSERT_TRUE(cut);
  EXPECT_NEAR(cut->removedShare, 0.64, 0.01);
  EXPECT_EQ(cut->op.colour, (Rgb8{255, 255, 255}));
  EXPECT_EQ(cut->op.softness, 15);
  EXPECT_EQ(cut->op.cleanup, 40);
  EXPECT_EQ(cut->op.seeds.size(), 8u);
}

TEST(FlatArt, SoftEdgesAndPhotographsAreLeftToTheModels) {
  // A blurred disc on white: flat enough in colours? No: its wide soft edge spreads the colours
  // and the cut's boundary is soft.
  Raster soft = test::filled(200, 200, {255, 255, 255});
  std::vector<uint8_t> c(200 * 200);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x)
      c[y * 200 + x] = static_cast<uint8_t>(std::clamp((70 - std::hypot(x - 100.0, y - 100.0)) * 255 / 30, 0.0, 255.0));
  test::paint(soft, c, {20, 40, 160});
  EXPECT_FALSE(flatCut(soft.view()));
  Raster photo = test::filled(100, 100, {0, 0, 0});
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) photo.pixel(x, y)[0] = static_cast<uint8_t>(x * 2), photo.pixel(x, y)[1] = static_cast<uint8_t>(y * 2);
  EXPECT_FALSE(isFlatArt(photo.view()));
}

}  // namespace
}  // namespace kp
