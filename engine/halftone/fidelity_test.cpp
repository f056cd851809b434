// Print fidelity, measured on the painted print raster rather than assumed from the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "engine/halftone/export.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

using testing::uniformPlan;

// Ink fraction of a window of whole cells: at 30 lpi and 600 DPI a cell is exactly 20 pixels, and
// a 5.08 cm art centres the grid so that cell borders fall on pixels 10 (mod 20).
double measuredInk(double q, DotShape shape) {
  // Angle 0 at 30 lpi on 5.08 cm (2 in): at 600 DPI the print is 1200 px wide and a cell is 20 px.
  const HalftonePlan plan = uniformPlan(q, shape, 30, 0, 5.08, 5.08);
  const ExportSize size = exportSize(5.08, 5.08, 600);
  const Raster r = renderForPrint(plan, size);
  double ink = 0;
  // The centred grid puts a cell centre at pixel 600, so cell borders fall on 10 (mod 20). Pixels
  // 410..809 then span exactly 20 × 20 whole cells, which keeps partial cells out of the mean.
  for (int32_t y = 410; y < 810; ++y)
    for (int32_t x = 410; x < 810; ++x) ink += r.pixel(x, y)[3] / 255.0;
  return ink / (400.0 * 400.0);
}

TEST(PrintFidelity, MeasuredInkEqualsTheRequestedCoverage) {
  // π/4 is where circles start to touch, and 1.0 is where the grown dots must close.
  for (const double q : {0.05, 0.25, 0.5, std::numbers::pi / 4, 0.9, 1.0})
    EXPECT_NEAR(measuredInk(q, DotShape::circle), q, 0.01) << "circle " << q;
  for (const DotShape shape : {DotShape::square, DotShape::diamond, DotShape::line})
    for (const double q : {0.2, 0.5, 0.8}) EXPECT_NEAR(measuredInk(q, shape), q, 0.01) << shapeName(shape) << " " << q;
}

TEST(PrintFidelity, FortyPercentGainPrintsAHalfToneAsTheCompensatedDot) {
  // The ink printed is the smaller compensated dot (0.2229), not the half tone that gain would
  // grow it into.
  EXPECT_NEAR(measuredInk(compensateDotGain(0.5, 0.4), DotShape::circle), 0.223, 0.01);
}

TEST(PrintFidelity, DotCentresLieOnTheRotatedLattice) {
  const double lpi = 35, angle = 30, w = 12.5, h = 7.25;
  const HalftonePlan plan = uniformPlan(0.4, DotShape::circle, lpi, angle, w, h);
  const double r = 2.54 / lpi, t = angle * std::numbers::pi / 180;
  ASSERT_GT(plan.dotCount, 1000);
  for (int64_t i = 0; i < plan.dotCount; ++i) {
    const double dx = plan.dots.x[i] - w / 2, dy = plan.dots.y[i] - h / 2;
    // Rotates each centre's offset from the art centre by −angle and divides it by the pitch. On
    // the lattice, both coordinates come out as whole numbers.
    const double u = (dx * std::cos(t) + dy * std::sin(t)) / r, v = (-dx * std::sin(t) + dy * std::cos(t)) / r;
    ASSERT_NEAR(u, std::round(u), 1e-3);
    ASSERT_NEAR(v, std::round(v), 1e-3);
  }
}

// |DFT| of the centred alpha at `cyclesPerPx` along `angleDeg`.
double spectrum(const Raster& r, double cyclesPerPx, double angleDeg) {
  const double t = angleDeg * std::numbers::pi / 180;
  const double kx = 2 * std::numbers::pi * cyclesPerPx * std::cos(t), ky = 2 * std::numbers::pi * cyclesPerPx * std::sin(t);
  double mean = 0;
  // Alpha is byte 3 of each RGBA pixel. Subtracting the mean keeps the zero frequency out of the
  // sum.
  for (size_t i = 3; i < r.pixels.size(); i += 4) mean += r.pixels[i];
  mean /= double(r.width) * r.height;
  std::complex<double> sum = 0;
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x)
      sum += (r.pixel(x, y)[3] - mean) * std::polar(1.0, -(kx * x + ky * y));
  return std::abs(sum);
}

TEST(PrintFidelity, SpectrumPeaksAtTheLineCountAlongTheAngle) {
  const double lpi = 35, angle = 30, dpi = 300;
  const HalftonePlan plan = uniformPlan(0.3, DotShape::circle, lpi, angle, 4, 4);
  const Raster r = renderForPrint(plan, exportSize(4, 4, dpi));
  // 35 / 300 ≈ 0.117 cycles per pixel, the screen's fundamental frequency along its angle.
  const double f = lpi / dpi;
  const double peak = spectrum(r, f, angle);
  // The peak must be over 5× each neighbour: 15 % lower or higher in frequency, 8° either way in
  // angle, and at half the frequency.
  for (const auto& [scale, turn] : {std::pair{0.85, 0.0}, {1.15, 0.0}, {1.0, 8.0}, {1.0, -8.0}, {0.5, 0.0}})
    EXPECT_GT(peak, 5 * spectrum(r, f * scale, angle + turn)) << scale << " " << turn;
}

}  // namespace
}  // namespace kp
