/*
 * Implements the non-inline geometry helpers: a two-argument arctangent built on the engine's
 * det::atan, and the point, first derivative and second derivative of a cubic Bézier in Bernstein
 * form.
 */
#include "engine/vector/plane.h"

#include "engine/core/det_math.h"

namespace kp {
namespace {

constexpr double kPi = 3.14159265358979323846;
}  // namespace

double stableAtan2(double y, double x) {
  // Returns 0 at the origin, where the angle is undefined.
  if (x == 0 && y == 0) return 0;
  const double ay = std::fabs(y), ax = std::fabs(x);
  // The smaller coordinate is divided by the larger, keeping the ratio within [0, 1], and the
  // other octant is mirrored from pi/2: e.g. y 2, x 1 gives pi/2 - atan(0.5).
  double a = ax >= ay ? det::atan(ay / ax) : kPi / 2 - det::atan(ax / ay);
  // Negative x reflects into the second quadrant, and the sign of y picks the lower half.
  if (x < 0) a = kPi - a;
  return y < 0 ? -a : a;
}

Vec2 bezierPoint(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t) {
  const double s = 1 - t;
  const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
  return {p0.x * b0 + c1.x * b1 + c2.x * b2 + p3.x * b3, p0.y * b0 + c1.y * b1 + c2.y * b2 + p3.y * b3};
}

Vec2 bezierDerivative(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t) {
  const double s = 1 - t;
  return (c1 - p0) * (3 * s * s) + (c2 - c1) * (6 * s * t) + (p3 - c2) * (3 * t * t);
}

Vec2 bezierSecondDerivative(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t) {
  return (c2 - c1 * 2 + p0) * (6 * (1 - t)) + (p3 - c2 * 2 + c1) * (6 * t);
}

}  // namespace kp
