// Fitting of one closed traced polygon: vertex selection (Douglas–Peucker and pruning), sides by
// total least squares, short-side merging, corner detection by sharpness and turning angle, one
// cubic per smooth vertex, merging of curve runs and absorption of short lines. The result is
// appended to path data text as "M…L…C…Z" with two-decimal numbers.
#pragma once
#include <span>
#include <string>

#include "engine/vector/plane.h"

namespace kp {

struct TraceParams {
  double epsilon = 0.6;    // vertex-selection tolerance (working pixels)
  double alphaMax = 1;     // corner threshold on a vertex's sharpness
  double mergeTol = 0.3;   // tolerance for merging runs of curves (working pixels)
  double unit = 1;         // working pixels per source pixel
  double minEdge = 2.4;    // shortest polygon side kept (working pixels)
  double minTurn = 0.4363323129985824;  // smallest turning angle of a corner (radians, 25 degrees)
  double minArea = 4;      // smallest absolute area of a kept contour (square working pixels)
};

// `points` is a closed polygon already oriented; appends its outline.
void appendFittedOutline(std::string& d, std::span<const Vec2> points, const TraceParams& params);

}  // namespace kp
