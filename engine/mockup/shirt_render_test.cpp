#include "engine/mockup/shirt_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

// The sleeve tips (15, 330) and (985, 330) of the shirt, found in the picture where the frame puts them.
TEST(ShirtRender, ShirtDrawnWhereItsFrameSaysInItsColour) {
  const FabricMaps fabric = computeFabric(0.5);
  const ShirtFrame frames[] = {{}, standardGarmentFrame()};
  for (const ShirtFrame& f : frames) {
    const Raster r = renderSimulatedShirt({31, 79, 216}, 1000, fabric, f);  // one pixel per unit
    ASSERT_EQ(r.height, 1100);
    const int32_t y = static_cast<int32_t>(std::floor(326 * f.k + f.dy));
    int32_t left = -1, right = -1;
    for (int32_t x = 0; x < r.width; ++x)
      if (r.pixel(x, y)[3] > 127) right = x, left = left < 0 ? x : left;
    EXPECT_NEAR(left, 15 * f.k + f.dx, 4) << f.k;
    EXPECT_NEAR(right, 985 * f.k + f.dx, 4) << f.k;
    const uint8_t* chest = r.pixel(500, static_cast<int32_t>(600 * f.k + f.dy));
    EXPECT_EQ(chest[3], 255);
    EXPECT_GT(chest[2], chest[0] + 60);  // blue
    EXPECT_EQ(r.pixel(500, 1095)[3], 0);
  }
  // The standard frame: chest 612 → 524.92 units, collar (500, 205) → (500, 140.5).
  const ShirtFrame g = standardGarmentFrame();
  EXPECT_NEAR(612 * g.k, 524.92, 1e-9);
  EXPECT_NEAR(500 * g.k + g.dx, 500, 1e-9);
  EXPECT_NEAR(205 * g.k + g.dy, 140.5, 1e-9);
}

}  // namespace
}  // namespace kp
