// The simulated shirt's geometry in world units (the 1000 × 1100 shirt scene): the silhouette, the
// collar opening and the seam lines, as outlines of straight and quadratic pieces, with their
// flattening into device-pixel paths and polylines.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/draw/path.h"

namespace kp {

inline constexpr double kWorldWidth = 1000, kWorldHeight = 1100;

// One piece of an outline: a line to `to`, or (when `quad`) a quadratic curve through `control` to `to`.
struct OutlinePiece {
  bool quad = false;
  PointD control, to;
};

struct Outline {
  PointD start;
  std::vector<OutlinePiece> pieces;
};

[[nodiscard]] const Outline& shirtSilhouette();
[[nodiscard]] const Outline& collarOpening();
[[nodiscard]] const Outline& collarRib();

// The outline's points, multiplied by `scale` and moved by `offset` (pixels), with every curve cut
// into straight pieces of at most `maxStepPx` pixels (the start point included, the closing point not
// repeated).
[[nodiscard]] std::vector<PointD> flatten(const Outline& outline, double scale, PointD offset = {}, double maxStepPx = 1.5);

// A point of the quadratic curve p0 → p1 → p2 at u in [0, 1].
[[nodiscard]] PointD quadPoint(PointD p0, PointD p1, PointD p2, double u);

// The silhouette as a closed device path at `scale` pixels per unit.
[[nodiscard]] Path silhouettePath(double scale);

// Coverage of a closed outline on a w × h grid at `scale`, moved by `offset` pixels (0..255 per
// pixel, anti-aliased).
[[nodiscard]] std::vector<uint8_t> outlineCoverage(const Outline& outline, double scale, int32_t w, int32_t h, PointD offset = {});

}  // namespace kp
