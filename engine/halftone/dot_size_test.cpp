/*
 * Checks the size formula for each dot shape, that the circle radius inverts its covered fraction,
 * the minimum-dot rule, and the dot-gain inverse and tone curve from tone.h.
 */
#include "engine/halftone/dot_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/halftone/tone.h"

namespace kp {
namespace {

TEST(DotSize, SizesEachShapeForItsCoverage) {
  // The pitch at 35 lpi is 2.54 / 35 ≈ 0.07257 cm.
  const double r = 2.54 / 35;
  EXPECT_NEAR(r, 0.0726, 5e-5);
  struct Case {
    DotShape shape;
    double q, size;
  };
  // Up to π/4 a circle's diameter is 2r√(q/π). At q = 1 its radius is half the cell diagonal,
  // r√0.5, grown by 2 %. Square sides are r√q. The 0.82 diamond uses (1 − q) / 2 = 0.09. A
  // coverage of 1.7 clamps to 1 before the 2 % growth.
  const Case cases[] = {
      {DotShape::circle, std::numbers::pi / 4, r},                     // touches its neighbours
      {DotShape::circle, 0.25, 2 * r * std::sqrt(0.25 / std::numbers::pi)},
      {DotShape::circle, 1, 2 * r * std::sqrt(0.5) * 1.02},
      {DotShape::square, 0.36, 0.6 * r},
      {DotShape::diamond, 0.5, r * std::sqrt(0.5)},
      {DotShape::diamond, 0.82, r * std::sqrt(2.0) * (1 - std::sqrt(0.09))},
      {DotShape::line, 0.4, 0.4 * r},
      {DotShape::square, 1.7, r * 1.02},
  };
  for (const Case& c : cases) EXPECT_NEAR(dotSizeForCoverage(c.q, r, c.shape), c.size, 1e-9) << c.q;
}

TEST(DotSize, CircleRadiusInvertsTheCoveredFraction) {
  // Starts at 0.79, the first hundredth above π/4 ≈ 0.7854, where the inverse is defined.
  for (double q = 0.79; q <= 1.0; q += 0.01) {
    const double rho = circleRadiusForCoverage(q);
    EXPECT_NEAR(circleCellCoverage(rho), q, 2e-6) << q;
  }
  EXPECT_NEAR(circleCellCoverage(0.5), std::numbers::pi / 4, 1e-15);
  // A radius of 0.75 exceeds the half diagonal √0.5 ≈ 0.707, so the whole cell is covered.
  EXPECT_EQ(circleCellCoverage(0.75), 1);
}

TEST(DotSize, MinimumDotRaisesOrDrops) {
  // Here m = 0.015 and 0.55 m = 0.00825. So 0.009 is raised to m, 0.008 is dropped, 0.02 is kept,
  // and m = 0 leaves any size as it is.
  const double m = 0.15 / 10;
  EXPECT_DOUBLE_EQ(applyMinimumDot(0.009, m), m);
  EXPECT_EQ(applyMinimumDot(0.008, m), 0);
  EXPECT_EQ(applyMinimumDot(0.02, m), 0.02);
  EXPECT_EQ(applyMinimumDot(0.001, 0), 0.001);
}

TEST(Tone, GainInverseAndToneCurve) {
  EXPECT_EQ(compensateDotGain(0.5, 0), 0.5);
  // The compensated dot x solves x + 4g·x(1 − x) = 0.5 with g = 0.4.
  const double x = compensateDotGain(0.5, 0.4);
  EXPECT_NEAR(x, 0.2229, 5e-5);
  EXPECT_NEAR(x + 4 * 0.4 * x * (1 - x), 0.5, 1e-12);  // printed back as 50 %
  const ToneCurve identity;
  for (double y : {0.0, 0.3, 1.0}) EXPECT_EQ(applyToneCurve(y, identity), y);
  EXPECT_NEAR(applyToneCurve(0.25, {0, 0, 2}), 0.5, 1e-12);
  EXPECT_NEAR(applyToneCurve(0.25, {0, 0.5, 1}), std::pow(0.25, std::pow(2, -0.6)), 1e-12);
  EXPECT_NEAR(applyToneCurve(0.2, {-0.5, 0, 1}), 0.5 + (0.2 - 0.5) * 0.6, 1e-12);
  EXPECT_GT(applyToneCurve(0.8, {1, 0, 1}), 0.8);  // contrast steepens around the middle
  EXPECT_LT(applyToneCurve(0.2, {1, 0, 1}), 0.2);
}

}  // namespace
}  // namespace kp
