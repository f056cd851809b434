// Plane geometry shared by the tracer, the normaliser and the path editor. Angles come from the
// engine's deterministic arctangent, so native and wasm builds agree to the bit where libm's atan2
// would not.
#pragma once
#include <cmath>

namespace kp {

struct Vec2 {
  double x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

[[nodiscard]] inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
[[nodiscard]] inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
[[nodiscard]] inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
[[nodiscard]] inline double length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
[[nodiscard]] inline double distance(Vec2 a, Vec2 b) { return length(a - b); }
[[nodiscard]] inline double distanceSquared(Vec2 a, Vec2 b) { return dot(a - b, a - b); }
[[nodiscard]] inline Vec2 lerp(Vec2 a, Vec2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The unit vector along `a`, or (0, 0) for a zero vector.
[[nodiscard]] inline Vec2 normalized(Vec2 a) {
  const double l = length(a);
  return l > 0 ? Vec2{a.x / l, a.y / l} : Vec2{};
}

// Distance from `p` to the infinite line through `a` and `b` (to `a` when they coincide).
[[nodiscard]] inline double distanceToLine(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double l = length(d);
  return l > 0 ? std::fabs(cross(d, p - a)) / l : distance(p, a);
}

// atan2(y, x) in [-pi, pi], identical on every build.
[[nodiscard]] double stableAtan2(double y, double x);

// The unsigned angle between two directions, in [0, pi].
[[nodiscard]] inline double angleBetween(Vec2 a, Vec2 b) { return stableAtan2(std::fabs(cross(a, b)), dot(a, b)); }

// Point and derivatives of the cubic Bézier p0 c1 c2 p3 at t.
[[nodiscard]] Vec2 bezierPoint(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t);
[[nodiscard]] Vec2 bezierDerivative(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t);
[[nodiscard]] Vec2 bezierSecondDerivative(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t);

}  // namespace kp
