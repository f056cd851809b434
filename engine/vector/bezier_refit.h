// Least-squares refitting of sampled points by cubic Bézier curves with fixed end tangents
// (Schneider's method, Graphics Gems 1990), used to merge runs of traced curves into fewer ones.
// The splitting is driven by an explicit work list, so no call depth grows with the input.
#pragma once
#include <span>
#include <vector>

#include "engine/vector/plane.h"

namespace kp {

struct Cubic {
  Vec2 p0, c1, c2, p3;
  bool operator==(const Cubic&) const = default;
};

// Fits points p0..pn (n >= 1). `startTangent` points from p0 into the curve, `endTangent` from pn
// back into it (both unit length or zero). `tolerance2` is the accepted squared distance.
[[nodiscard]] std::vector<Cubic> refitCubics(std::span<const Vec2> points, Vec2 startTangent, Vec2 endTangent,
                                             double tolerance2);

}  // namespace kp
