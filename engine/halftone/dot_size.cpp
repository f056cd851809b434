/*
 * Converts a cell coverage from 0 to 1 into a dot size for four shapes, measured against the cell
 * pitch r. Circles above π/4 coverage spill over the cell sides, so their radius comes from
 * inverting circleCellCoverage through a table built on first use.
 */
#include "engine/halftone/dot_size.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"

namespace kp {
namespace {

constexpr int kRhoSamples = 2049;
constexpr double kRhoLow = 0.5;
const double kRhoHigh = std::sqrt(0.5);

struct CoverageTable {
  std::array<double, kRhoSamples> coverage{};
  CoverageTable() {
    // rho runs from 0.5, where coverage is π/4, to √0.5, where the circle reaches the cell corners
    // and coverage is 1. Coverage rises steadily in between, which lower_bound relies on.
    for (int i = 0; i < kRhoSamples; ++i) coverage[i] = circleCellCoverage(kRhoLow + (kRhoHigh - kRhoLow) * i / (kRhoSamples - 1));
  }
};

const CoverageTable& table() {
  static const CoverageTable t;
  return t;
}

}  // namespace

double circleCellCoverage(double rho) {
  if (rho <= 0.5) return std::numbers::pi * rho * rho;
  if (rho >= kRhoHigh) return 1;
  // The area of a circle of radius rho, in cell units, minus the four segments that lie past the
  // cell sides at distance 0.5.
  return std::numbers::pi * rho * rho - 4 * (rho * rho * det::acos(0.5 / rho) - 0.5 * std::sqrt(rho * rho - 0.25));
}

double circleRadiusForCoverage(double q) {
  const auto& c = table().coverage;
  // First sample whose coverage reaches q; the bracket is [hi − 1, hi].
  const auto it = std::lower_bound(c.begin(), c.end(), q);
  if (it == c.begin()) return kRhoLow;
  if (it == c.end()) return kRhoHigh;
  const int hi = static_cast<int>(it - c.begin());
  const double c0 = c[hi - 1], c1 = c[hi];
  // Interpolates linearly inside the bracket; the 1 guards against two equal neighbours.
  const double width = c1 - c0 > 0 ? c1 - c0 : 1;
  const double step = (kRhoHigh - kRhoLow) / (kRhoSamples - 1);
  return kRhoLow + step * (hi - 1) + step * (q - c0) / width;
}

double dotSizeForCoverage(double q, double r, DotShape shape) {
  q = std::clamp(q, 0.0, 1.0);
  double size = 0;
  switch (shape) {
    case DotShape::circle:
      size = q <= std::numbers::pi / 4 ? 2 * r * std::sqrt(q / std::numbers::pi) : 2 * r * circleRadiusForCoverage(q);
      break;
    case DotShape::square: size = r * std::sqrt(q); break;
    // The diamond's corners reach the cell sides at q = 0.5, and both branches give r/√2 there.
    case DotShape::diamond: size = q <= 0.5 ? r * std::sqrt(q) : r * std::sqrt(2.0) * (1 - std::sqrt((1 - q) / 2)); break;
    case DotShape::line: size = r * q; break;
  }
  return q >= 0.995 ? size * 1.02 : size;
}

double applyMinimumDot(double size, double m) {
  if (m <= 0 || size >= m) return size;
  // Below the minimum, sizes from 55% of it upward are raised to it and smaller ones are dropped:
  // with m 0.02, 0.012 becomes 0.02 and 0.01 becomes 0.
  return size >= 0.55 * m ? m : 0;
}

}  // namespace kp
