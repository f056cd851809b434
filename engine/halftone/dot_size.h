// From the coverage a cell must print to the size of its dot, per shape, and the minimum-dot rule.
// Sizes are in the unit of the cell pitch r (centimetres in plans). Circles above π/4 overlap
// their neighbours, so their size comes from the inverse of the exact covered fraction of the
// cell (a 2049-entry table, built once).
#pragma once
#include "engine/halftone/settings.h"

namespace kp {

// Size for coverage q (clamped to 0..1): diameter (circle), side (square, diamond), thickness (line).
// At q >= 0.995 the size grows by 2 % so touching dots close completely.
[[nodiscard]] double dotSizeForCoverage(double q, double r, DotShape shape);

// The covered fraction of a unit cell by a centred circle of radius rho (cell units).
[[nodiscard]] double circleCellCoverage(double rho);

// Radius (cell units) whose circle covers q of the cell, q in (π/4, 1].
[[nodiscard]] double circleRadiusForCoverage(double q);

// Minimum dot m (same unit as size): kept at >= m (or m <= 0), raised to m from 0.55 m, else 0.
[[nodiscard]] double applyMinimumDot(double size, double m);

// Sizes at or below this (cm) are not emitted.
inline constexpr double kSmallestDotCm = 1e-5;

}  // namespace kp
