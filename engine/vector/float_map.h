// Float maps of the vectoriser (coverage 0..1 per pixel): separable four-tap resizing and the
// three-pass box blur that stands in for a Gaussian. Both are pure arithmetic in a fixed order, so
// the native and wasm builds give the same values.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kp {

struct FloatMap {
  int32_t width = 0, height = 0;
  std::vector<float> values;  // width * height, row-major
};

enum class ResizeKernel {
  soft,   // cubic B-spline: no overshoot, slightly blurred
  sharp,  // Catmull-Rom (cubic convolution, a = -0.5)
};

// The map resized to w x h (the same size is returned as it is). Four taps at offsets -1..2 around
// floor(u), u = (x + 0.5) * source / destination - 0.5, indices clamped, weights normalised.
[[nodiscard]] FloatMap resizeMap(FloatMap map, int32_t width, int32_t height, ResizeKernel kernel);

// Blurs in place with sigma (nothing when sigma <= 0.3): three passes of a horizontal and then a
// vertical box filter of radius max(1, round((sqrt(4 sigma^2 + 1) - 1) / 2)), edges repeated.
void blurMapInPlace(std::span<float> values, int32_t width, int32_t height, double sigma);

}  // namespace kp
