#include "engine/halftone/grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"

namespace kp {

ScreenGrid makeScreenGrid(double widthCm, double heightCm, double lpi, double angleDeg) {
  ScreenGrid g;
  g.widthCm = widthCm;
  g.heightCm = heightCm;
  g.pitchCm = 2.54 / lpi;
  const double theta = angleDeg * std::numbers::pi / 180;
  g.cosA = det::cos(theta);
  g.sinA = det::sin(theta);
  const double halfDiagonal = std::sqrt(widthCm * widthCm + heightCm * heightCm) / 2;
  g.n = static_cast<int64_t>(std::ceil(halfDiagonal / g.pitchCm)) + 1;
  return g;
}

int64_t ScreenGrid::estimatedCells() const {
  const double r = pitchCm;
  return static_cast<int64_t>(std::ceil((widthCm + 2 * r) * (heightCm + 2 * r) / (r * r)));
}

// x(j) and y(j) are linear in j for a fixed row: intersect the j intervals where each stays
// inside its bounds, widened by one column (the exact test is done per cell).
void ScreenGrid::columnRange(int64_t z, int64_t& lo, int64_t& hi) const {
  double a = -double(n), b = double(n);
  auto clip = [&](double base, double slope, double min, double max) {
    if (std::fabs(slope) < 1e-12) {
      if (base < min - 1e-9 || base > max + 1e-9) a = 1, b = 0;
      return;
    }
    double t0 = (min - base) / slope, t1 = (max - base) / slope;
    if (t0 > t1) std::swap(t0, t1);
    a = std::max(a, t0), b = std::min(b, t1);
  };
  const double h = pitchCm / 2;
  clip(widthCm / 2 - z * sinA * pitchCm, cosA * pitchCm, -h, widthCm + h);
  clip(heightCm / 2 + z * cosA * pitchCm, sinA * pitchCm, -h, heightCm + h);
  if (a > b) {
    lo = 1, hi = 0;
    return;
  }
  lo = std::max(-n, static_cast<int64_t>(std::floor(a)) - 1);
  hi = std::min(n, static_cast<int64_t>(std::ceil(b)) + 1);
}

}  // namespace kp
