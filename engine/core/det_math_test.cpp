/*
 * Compares each det:: function with the C library over a grid of inputs, and checks that exact
 * cases stay exact.
 */
#include "engine/core/det_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kp {
namespace {

// Relative agreement with the C library (which differs between builds only in the last bits).
void expectClose(double ours, double libm, const char* what, double x) {
  // The tolerance is 8 machine epsilons relative to the result, and never less than 8ε absolute
  // near zero.
  const double tol = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(libm));
  EXPECT_NEAR(ours, libm, tol) << what << "(" << x << ")";
}

TEST(DetMath, AgreesWithTheCLibraryOverTheDomainsUsed) {
  for (int i = -2000; i <= 2000; ++i) {
    // x runs from about −24.7 to 24.7 in uneven steps, so sin and cos cover several quarter turns
    // in both signs.
    const double x = i * 0.0123456789;
    expectClose(det::sin(x), std::sin(x), "sin", x);
    expectClose(det::cos(x), std::cos(x), "cos", x);
    expectClose(det::atan(x), std::atan(x), "atan", x);
    expectClose(det::exp(x / 4), std::exp(x / 4), "exp", x / 4);
    expectClose(det::cbrt(x * 37), std::cbrt(x * 37), "cbrt", x * 37);
  }
  for (int i = 1; i <= 4000; ++i) {
    // x runs from 0.000731 to about 2.92, so log2 is tested up to about 877 and the pow base up to
    // about 0.97.
    const double x = i * 0.000731;
    expectClose(det::log(x), std::log(x), "log", x);
    expectClose(det::log2(x * 300), std::log2(x * 300), "log2", x * 300);
    expectClose(det::pow(x / 3, 2.4), std::pow(x / 3, 2.4), "pow", x / 3);
    // The argument runs only from about −0.9995 to −0.998.
    expectClose(det::acos(x / 4000 * 2 - 1 + 0.0005), std::acos(x / 4000 * 2 - 1 + 0.0005), "acos", x);
  }
}

TEST(DetMath, KeepsExactValuesExact) {
  // These need EXPECT_EQ, not a tolerance: each relies on an early return or on Newton steps
  // landing on the exact value.
  EXPECT_EQ(det::log2(1024.0), 10.0);
  EXPECT_EQ(det::log2(1.0), 0.0);
  EXPECT_EQ(det::pow(0.0, 2.0), 0.0);
  EXPECT_EQ(det::pow(0.3, 0.0), 1.0);
  EXPECT_EQ(det::acos(1.0), 0.0);
  EXPECT_EQ(det::cbrt(27.0), 3.0);
  EXPECT_EQ(det::cbrt(-8.0), -2.0);
}

}  // namespace
}  // namespace kp
