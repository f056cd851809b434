// Operations on float fields (one value per pixel, row-major) used by the mockup's shading: the
// separable box blur with windows clipped at the borders, and the exact Euclidean distance to the
// outside of a mask. Plain arithmetic in a fixed order, so both builds give the same values.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kp {

struct Field {
  int32_t w = 0, h = 0;
  std::vector<float> v;
  [[nodiscard]] float at(int32_t x, int32_t y) const { return v[static_cast<size_t>(y) * w + x]; }
};

// The mean over (2r + 1) pixels per axis, rows then columns; near a border the window is cut and the
// sum divided by the pixels actually inside. Nothing for r < 1.
void boxBlurInPlace(Field& f, int32_t r);

// For every pixel where `inside` is non-zero, its distance to the centre of the nearest pixel where it
// is zero (0 outside; pixels beyond the grid count as outside). Squared distances by lower envelopes of
// parabolas, columns then rows.
[[nodiscard]] Field distanceToOutside(std::span<const uint8_t> inside, int32_t w, int32_t h);

}  // namespace kp
