/*
 * Checks that stableAtan2 matches std::atan2 to 1e-15 over a grid covering every quadrant, both
 * axes and the origin, and that angleBetween gives pi/2 and pi.
 */
#include "engine/vector/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

TEST(Plane, StableAtan2AgreesWithTheLibraryEverywhere) {
  for (int i = -40; i <= 40; ++i)
    for (int j = -40; j <= 40; ++j) {
      const double y = i * 0.37, x = j * 0.53;
      EXPECT_NEAR(stableAtan2(y, x), std::atan2(y, x), 1e-15) << y << " " << x;
    }
  EXPECT_NEAR(angleBetween({1, 0}, {0, 1}), 3.14159265358979323846 / 2, 1e-15);
  // A nearly opposite direction with a tiny sideways part still gives pi.
  EXPECT_NEAR(angleBetween({1, 0}, {-1, 1e-20}), 3.14159265358979323846, 1e-14);
}

}  // namespace
}  // namespace kp
