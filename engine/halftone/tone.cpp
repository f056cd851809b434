/*
 * Maps luminance through the user's tone curve and inverts a dot-gain model. Both functions clamp
 * their results to 0..1.
 */
#include "engine/halftone/tone.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace kp {

double smoothstep01(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double applyToneCurve(double y, const ToneCurve& c) {
  double t = std::clamp(y, 0.0, 1.0);
  // Brightness raises t to the power 2^(−1.2·b), so b = 1 gives an exponent near 0.44, which
  // lightens.
  if (c.brightness != 0) t = det::pow(t, det::pow(2, -1.2 * c.brightness));
  if (c.gamma != 1) t = det::pow(t, 1 / std::max(0.1, c.gamma));
  if (c.contrast > 0) {
    auto s = [](double u) { return u * u * (3 - 2 * u); };
    t = t + c.contrast * (s(t) - t);
    t = t + 0.6 * c.contrast * (s(t) - t);
  } else if (c.contrast < 0) {
    // Negative contrast flattens the curve around 0.5, down to a slope of 0.2 at −1.
    t = 0.5 + (t - 0.5) * (1 + 0.8 * c.contrast);
  }
  return std::clamp(t, 0.0, 1.0);
}

double compensateDotGain(double v, double g) {
  if (std::fabs(g) < 1e-6) return v;
  const double a = 1 + 4 * g;
  // Takes the smaller root of 4g·x² − (1 + 4g)·x + v = 0. For g = 0.12 and v = 0.5 this gives x ≈
  // 0.386, which prints back as 0.5.
  return std::clamp((a - std::sqrt(std::max(0.0, a * a - 16 * g * v))) / (8 * g), 0.0, 1.0);
}

}  // namespace kp
