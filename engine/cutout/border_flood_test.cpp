#include "engine/cutout/border_flood.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

Raster filled(int32_t w, int32_t h, Rgb8 c, uint8_t a = 255) {
  Raster r(w, h);
  for (size_t i = 0; i < r.pixels.size(); i += 4) r.pixels[i] = c.r, r.pixels[i + 1] = c.g, r.pixels[i + 2] = c.b, r.pixels[i + 3] = a;
  return r;
}

void paint(Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb8 c) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      uint8_t* p = r.pixel(x, y);
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
}

TEST(BorderFlood, RemovesTheBorderColourButNotEnclosedIslands) {
  // White background, a black ring with white inside it, and a light grey pixel against the ring.
  Raster img = filled(40, 30, {250, 250, 250});
  paint(img, 10, 8, 30, 22, {0, 0, 0});
  paint(img, 14, 12, 26, 18, {250, 250, 250});
  paint(img, 9, 10, 10, 11, {200, 200, 200});
  const BorderRemoval result = removeBorderBackground(img, 18);  // x = 79.38
  EXPECT_TRUE(result.removed);
  EXPECT_EQ(result.color, (Rgb8{250, 250, 250}));
  EXPECT_EQ(img.pixel(0, 0)[3], 0);
  EXPECT_EQ(img.pixel(5, 15)[3], 0);
  EXPECT_EQ(img.pixel(20, 15)[3], 255);  // inside the ring: not connected to the border
  EXPECT_EQ(img.pixel(12, 10)[3], 255);
  // Not flooded (d = 50√3 > x) but touching the flood with d < 1.5x: alpha × (d − x) / (x / 2).
  const double d = 50 * std::sqrt(3.0), x = 18 * 4.41;
  EXPECT_EQ(img.pixel(9, 10)[3], static_cast<int>(std::floor(255 * (d - x) / (0.5 * x) + 0.5)));
  EXPECT_EQ(img.pixel(10, 10)[3], 255);  // the ring is far from white
}

TEST(BorderFlood, ExplainsWhyNothingWasRemoved) {
  Raster clear = filled(10, 10, {0, 0, 0}, 0);
  paint(clear, 3, 3, 7, 7, {9, 9, 9});
  const Raster before = clear;
  EXPECT_EQ(removeBorderBackground(clear, 18).reason, "A imagem já tem fundo transparente.");
  EXPECT_EQ(clear, before);

  Raster stripes = filled(12, 12, {255, 255, 255});
  for (int32_t x = 0; x < 12; x += 2) paint(stripes, x, 0, x + 1, 12, {0, 0, 255});
  const BorderRemoval r = removeBorderBackground(stripes, 5);
  EXPECT_FALSE(r.removed);
  EXPECT_EQ(r.reason, "Não encontrei um fundo de cor uniforme nas bordas.");
}

}  // namespace
}  // namespace kp
