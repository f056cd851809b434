// Blurs and sampling on coarse grids of doubles (the cut-out's cell fields: guided-filter
// coefficients, colour models, densities). Windows are clipped at the grid's edges and means taken
// over the cells actually inside.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kp {

// Separable mean over a (2r + 1) window.
[[nodiscard]] std::vector<double> boxBlurGrid(const std::vector<double>& v, int32_t w, int32_t h, int32_t r);

// Three box blurs approximating a Gaussian of `sigma` (unchanged below 0.3).
[[nodiscard]] std::vector<double> gaussianBlurGrid(std::vector<double> v, int32_t w, int32_t h, double sigma);

// Bilinear sample at grid coordinates (gx, gy), clamped to the grid.
template <class V>
[[nodiscard]] double bilinearGrid(const V& grid, int32_t w, int32_t h, double gx, double gy) {
  gx = std::clamp(gx, 0.0, double(w - 1)), gy = std::clamp(gy, 0.0, double(h - 1));
  const int32_t x0 = static_cast<int32_t>(gx), y0 = static_cast<int32_t>(gy);
  const int32_t x1 = std::min(w - 1, x0 + 1), y1 = std::min(h - 1, y0 + 1);
  const double fx = gx - x0, fy = gy - y0;
  auto at = [&](int32_t x, int32_t y) { return double(grid[int64_t{y} * w + x]); };
  return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace kp
