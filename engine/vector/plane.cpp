#include "engine/vector/plane.h"

namespace kp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMoreBits = 6.123233995736765886130e-17;  // pi/2 - double(pi/2)

// Arctangent of x >= 0: range reduction to |x| <= 0.66, then a (4,5) rational approximation
// (relative error below 2e-16).
double atanPositive(double x) {
  double base = 0, extra = 0;
  if (x > 2.41421356237309504880) {
    base = kPi / 2;
    extra = kMoreBits;
    x = -1.0 / x;
  } else if (x > 0.66) {
    base = kPi / 4;
    extra = 0.5 * kMoreBits;
    x = (x - 1.0) / (x + 1.0);
  }
  const double z = x * x;
  const double p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z - 7.500855792314704667340e1) * z -
                    1.228866684490136173410e2) * z - 6.485021904942025371773e1;
  const double q = ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z + 4.328810604912902668951e2) * z +
                    4.853903996359136964868e2) * z + 1.945506571482613964425e2;
  return base + (x * (z * p / q) + x + extra);
}

}  // namespace

double stableAtan2(double y, double x) {
  if (x == 0 && y == 0) return 0;
  const double ay = std::fabs(y), ax = std::fabs(x);
  double a = ax >= ay ? atanPositive(ay / ax) : kPi / 2 - atanPositive(ax / ay);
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
