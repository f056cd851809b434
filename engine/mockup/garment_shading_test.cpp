#include "engine/mockup/garment_shading.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

// A grey photo: left half grey `a`, right half grey `b`, a transparent column at x = 0.
Raster twoGreys(uint8_t a, uint8_t b, int32_t w = 120, int32_t h = 40) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = r.pixel(x, y);
      p[0] = p[1] = p[2] = x < w / 2 ? a : b;
      p[3] = x == 0 ? 0 : 255;
    }
  return r;
}

TEST(GarmentShading, MedianOfOpaquePixels) {
  EXPECT_EQ(opaqueMedianGrey(twoGreys(100, 200, 120, 41).view()), 200);  // the upper middle of an even split counts
  EXPECT_EQ(opaqueMedianGrey(twoGreys(2, 3).view()), 8);                 // at least 8
  Raster clear(10, 10);
  EXPECT_EQ(opaqueMedianGrey(clear.view()), 128);  // none opaque
}

TEST(GarmentShading, PhotoShadowAndLightAroundTheMedian) {
  // Mostly 200 with a darker band: the median is 200, the dark side is in shadow, no light anywhere
  // at or below the median; a brighter band gives light and no shadow.
  Raster r = twoGreys(200, 200, 400, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 20; x < 60; ++x) r.pixel(x, y)[0] = r.pixel(x, y)[1] = r.pixel(x, y)[2] = 100;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 300; x < 340; ++x) r.pixel(x, y)[0] = r.pixel(x, y)[1] = r.pixel(x, y)[2] = 250;
  const GarmentMaps m = photoShading(r.view());
  const auto at = [&](const GreyMap& g, int32_t x) { return g.v[20 * g.w + x]; };
  EXPECT_EQ(at(m.shadow, 40), 128);  // round(100/200 × 255) at the middle of the dark band
  EXPECT_EQ(at(m.light, 40), 0);
  EXPECT_EQ(at(m.shadow, 200), 255);
  EXPECT_EQ(at(m.light, 200), 0);
  EXPECT_EQ(at(m.shadow, 320), 255);
  EXPECT_EQ(at(m.light, 320), 232);  // round((250 − 200) / 55 × 255)
}

TEST(GarmentShading, LuminanceFileShadingAndDetail) {
  Raster r = twoGreys(199, 199, 300, 30);
  r.pixel(150, 15)[0] = 219;  // one bright pixel: detail above 128 there
  const GarmentMaps m = luminanceShading(r.view(), 0.78);
  ASSERT_EQ(m.detail.v.size(), 300u * 30);
  EXPECT_EQ(m.shadow.v[15 * 300 + 100], 255);  // 199 ≥ 0.78 × 255
  EXPECT_EQ(m.detail.v[15 * 300 + 100], 128);
  EXPECT_GT(m.detail.v[15 * 300 + 150], 160);
}

TEST(GarmentShading, RecolourTable) {
  // Tissue 170 is the photo's median: it takes the target colour itself; darker tissue is darker,
  // brighter tissue is lifted toward white; the alpha is the photo's.
  Raster photo(40, 1);
  for (int32_t x = 0; x < 40; ++x) {
    uint8_t* p = photo.pixel(x, 0);
    p[0] = p[1] = p[2] = x < 30 ? 200 : (x < 35 ? 100 : 250);
    p[3] = 255;
  }
  photo.pixel(39, 0)[3] = 0;
  const Tissue t = photoTissue(photo.view());
  EXPECT_EQ(t.value[0], 170);
  EXPECT_EQ(t.value[31], 85);
  EXPECT_EQ(t.value[36], 213);  // round(250 / 200 × 170)
  EXPECT_EQ(t.value[39], 170);  // not opaque
  struct Case {
    Rgb8 target;
    int32_t pixel;
    Rgb8 expected;
  };
  const Case cases[] = {
      {{30, 60, 200}, 0, {30, 60, 200}},   // at the median: the colour itself
      {{30, 60, 200}, 31, {9, 18, 60}},    // half the median: the multiplier's floor 0.3
      {{30, 60, 200}, 36, {76, 100, 211}}, // brighter: lifted toward white by 0.203
      {{0, 0, 0}, 36, {80, 80, 80}},       // black gets the strongest highlight (0.62 at most)
      {{0, 0, 0}, 31, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Raster r = recolorTissue(t, c.target);
    const uint8_t* p = r.pixel(c.pixel, 0);
    EXPECT_EQ((Rgb8{p[0], p[1], p[2]}), c.expected) << c.pixel;
  }
  const Raster blue = recolorTissue(t, {30, 60, 200});
  EXPECT_EQ(blue.pixel(39, 0)[3], 0);
}

}  // namespace
}  // namespace kp
