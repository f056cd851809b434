/*
 * Builds sin, cos, atan, acos, log, log2, exp, pow and cbrt from fixed-length series, using only
 * basic arithmetic, sqrt, frexp, ldexp and nearbyint. Arguments are first reduced to a small
 * interval: sin and cos by quarter turns, atan by reciprocal and two angle halvings, log by
 * splitting off the binary exponent, and exp by multiples of ln 2. The series then runs over that
 * small range. Each constant splits into a high and a low part, so the large multiple is
 * subtracted almost exactly. acos is built on atan, log2 on log, and pow on exp and log.
 */
#include "engine/core/det_math.h"

#include <cmath>
#include <limits>

namespace kp::det {
namespace {

constexpr double kPiOver2Hi = 1.57079632673412561417;  // first 33 bits of π/2
constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;

// Taylor series on |r| <= π/4: terms up to r^19 / 19! (below 1e-19).
double sinKernel(double r) {
  const double r2 = r * r;
  double term = r, sum = r;
  // Each step turns r^(2k−1)/(2k−1)! into r^(2k+1)/(2k+1)! through the ratio −r²/((2k)(2k+1)), so
  // nine steps reach r^19.
  for (int k = 1; k <= 9; ++k) {
    term *= -r2 / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double cosKernel(double r) {
  const double r2 = r * r;
  double term = 1, sum = 1;
  // Ten steps take the even series from 1 up to r^20/20!.
  for (int k = 1; k <= 10; ++k) {
    term *= -r2 / ((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

// x = k·π/2 + r with |r| <= π/4 (Cody–Waite: the product k·hi is exact for |k| < 2^20).
double reduce(double x, long& quadrant) {
  const double k = std::nearbyint(x / (kPiOver2Hi + kPiOver2Lo));
  quadrant = static_cast<long>(k);
  // k·hi is subtracted first while x and k·hi are still close, so little cancels; the small k·lo
  // correction follows.
  return (x - k * kPiOver2Hi) - k * kPiOver2Lo;
}

}  // namespace

double sin(double x) {
  long q = 0;
  const double r = reduce(x, q);
  // q & 3 is q mod 4 even for negative q: q = −1 gives 3, and sin(−π/2 + r) = −cos(r), matching
  // the default branch.
  switch (q & 3) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
  }
}

double cos(double x) {
  long q = 0;
  const double r = reduce(x, q);
  switch (q & 3) {
    case 0: return cosKernel(r);
    case 1: return -sinKernel(r);
    case 2: return -cosKernel(r);
    // For q ≡ 3, cos(3π/2 + r) = sin(r).
    default: return sinKernel(r);
  }
}

double atan(double x) {
  // NaN is returned before the comparisons below, because every comparison with NaN is false.
  if (std::isnan(x)) return x;
  const bool negative = x < 0;
  double t = negative ? -x : x;
  double base = 0;
  if (t > 1) {  // atan(t) = π/2 − atan(1/t)
    base = kPi / 2;
    t = 1 / t;
  }
  // Two halvings of the angle: atan(t) = 2·atan(t / (1 + √(1 + t²))), leaving |t| <= 0.2.
  t = t / (1 + std::sqrt(1 + t * t));
  t = t / (1 + std::sqrt(1 + t * t));
  const double t2 = t * t;
  double term = t, sum = t;
  // The alternating series t − t³/3 + t⁵/5 … runs up to t^25/25.
  for (int k = 1; k <= 12; ++k) {
    term *= -t2;
    sum += term / (2 * k + 1);
  }
  // Each of the two halvings halved the angle, so the series result is multiplied by 4.
  double a = 4 * sum;
  a = base > 0 ? base - a : a;
  return negative ? -a : a;
}

double acos(double x) {
  // Inputs at or beyond ±1 are clamped to the endpoint values. This also keeps x = −1 away from
  // the division by 1 + x = 0.
  if (x >= 1) return 0;
  if (x <= -1) return kPi;
  // acos(x) = 2·atan(√((1 − x) / (1 + x)))
  return 2 * atan(std::sqrt((1 - x) / (1 + x)));
}

double log(double x) {
  // NaN fails x > 0 and so returns NaN; negative inputs give NaN and zero gives −inf.
  if (!(x > 0)) return x == 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  // Moving m from [0.5, √½) up into [√½, √2) keeps s small, so thirteen terms are enough.
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  // log(m) = 2·atanh(s), s = (m − 1)/(m + 1), |s| <= 0.1716.
  const double s = (m - 1) / (m + 1);
  const double s2 = s * s;
  double term = s, sum = s;
  for (int k = 1; k <= 13; ++k) {
    term *= s2;
    sum += term / (2 * k + 1);
  }
  // The exact e·hi is added last, after the small series and the e·lo correction, so their bits
  // are not lost.
  return e * kLn2Hi + (2 * sum + e * kLn2Lo);
}

double log2(double x) {
  if (!(x > 0) || std::isinf(x)) return log(x);
  int e = 0;
  double m = std::frexp(x, &e);
  // A mantissa of exactly 0.5 means x = 2^(e−1): 1024 gives m = 0.5 and e = 11, so the result is
  // 10.
  if (m == 0.5) return e - 1;  // exact powers of two stay exact
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  return e + log(m) / kLn2;
}

double exp(double x) {
  if (std::isnan(x)) return x;
  // Past these bounds exp overflows to infinity or underflows to zero, so the series is skipped.
  if (x > 709.78) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0;
  const double k = std::nearbyint(x / kLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.347
  double term = 1, sum = 1;
  for (int n = 1; n <= 17; ++n) {
    term *= r / n;
    sum += term;
  }
  // The series gives e^r, and ldexp multiplies it by 2^k exactly.
  return std::ldexp(sum, static_cast<int>(k));
}

double pow(double x, double y) {
  // These early returns keep x^0 = 1, 0^y = 0 and 1^y = 1 exact, where exp(y·log(x)) could round.
  if (y == 0) return 1;
  if (x == 0) return 0;
  if (x == 1) return 1;
  return exp(y * log(x));
}

double cbrt(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const bool negative = x < 0;
  const double a = negative ? -x : x;
  int e = 0;
  const double m = std::frexp(a, &e);  // a = m·2^e
  // Start from 2^(e/3) scaled, then Newton steps: y ← y − (y³ − a)/(3y²).
  const int e3 = e >= 0 ? e / 3 : -((-e + 2) / 3);
  // The factor is chosen by the remainder e − 3·e3 (0, 1 or 2). For 27 = 0.84375·2^5, e3 is 1 and
  // the remainder is 2.
  double y = std::ldexp(0.5 + 0.5 * m, e3) * (e - 3 * e3 == 0 ? 1.0 : e - 3 * e3 == 1 ? 1.26 : 1.587);
  // Each step equals (2y³ + a)/(3y²), which stays positive for a > 0. The fixed count makes every
  // input run the same operations.
  for (int i = 0; i < 7; ++i) y -= (y * y * y - a) / (3 * y * y);
  return negative ? -y : y;
}

}  // namespace kp::det
