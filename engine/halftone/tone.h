// Tone of a dot screen: the user's tone curve (brightness, gamma, contrast) and the inverse of the
// dot-gain model printed = x + 4g·x·(1 − x), whose gain is largest (g) at half coverage.
#pragma once

namespace kp {

struct ToneCurve {
  double contrast = 0;    // −1..1
  double brightness = 0;  // −1..1
  double gamma = 1;       // 0.4..2.5
  bool operator==(const ToneCurve&) const = default;
};

// T(Y) for a luminance Y (clamped to 0..1), result in 0..1.
[[nodiscard]] double applyToneCurve(double y, const ToneCurve& curve);

// The coverage x whose printed coverage, with gain g (a fraction), is v; v itself when g is ~0.
[[nodiscard]] double compensateDotGain(double v, double g);

// Smoothstep S(t) = t²(3 − 2t) of t clamped to 0..1.
[[nodiscard]] double smoothstep01(double t);

}  // namespace kp
