/*
 * Checks the distance transform against an exhaustive search, and the box blur against hand-worked
 * border and constant cases.
 */
#include "engine/mockup/field_ops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

TEST(FieldOps, DistanceToOutsideMatchesBruteForce) {
  const int32_t w = 23, h = 17;
  std::vector<uint8_t> inside(w * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) inside[y * w + x] = (x - 11) * (x - 11) + (y - 8) * (y - 8) < 60 || (x > 3 && y < 3 && x < 20);
  const Field d = distanceToOutside(inside, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double best = 1e9;
      // Candidates run from -1 to w and h, so the one-pixel ring beyond the grid counts as
      // outside, as the function promises.
      for (int32_t v = -1; v <= h; ++v)
        for (int32_t u = -1; u <= w; ++u) {
          const bool out = u < 0 || v < 0 || u >= w || v >= h || !inside[v * w + u];
          if (out) best = std::min(best, std::hypot(u - x, v - y));
        }
      EXPECT_NEAR(d.at(x, y), inside[y * w + x] ? best : 0, 1e-5) << x << "," << y;
    }
}

TEST(FieldOps, BoxBlurDividesByThePixelsInsideTheWindow) {
  // A single row 0 0 0 9 (radius 1): windows of 2 pixels at the ends, 3 inside.
  Field f{4, 1, {0, 0, 0, 9}};
  boxBlurInPlace(f, 1);
  EXPECT_FLOAT_EQ(f.v[0], 0);
  EXPECT_FLOAT_EQ(f.v[1], 0);
  EXPECT_FLOAT_EQ(f.v[2], 3);
  EXPECT_FLOAT_EQ(f.v[3], 4.5);
  // A constant field stays constant whatever the radius.
  Field c{7, 5, std::vector<float>(35, 2.5f)};
  boxBlurInPlace(c, 4);
  for (float v : c.v) EXPECT_FLOAT_EQ(v, 2.5f);
}

}  // namespace
}  // namespace kp
