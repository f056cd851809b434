/*
 * Blurs fields of doubles on a w × h grid. boxBlurGrid runs a horizontal pass and then a vertical
 * one, each with a sliding sum divided by the number of cells inside the clipped window.
 * gaussianBlurGrid applies boxBlurGrid once for each radius gaussianBoxRadii gives.
 */
#include "engine/cutout/grid_blur.h"

#include "engine/cutout/mask_smooth.h"

namespace kp {

std::vector<double> boxBlurGrid(const std::vector<double>& v, int32_t w, int32_t h, int32_t r) {
  std::vector<double> tmp(v.size()), out(v.size());
  for (int32_t y = 0; y < h; ++y) {
    double sum = 0;
    const double* row = v.data() + int64_t{y} * w;
    // The first window holds cells 0..r, clipped to the row.
    for (int32_t x = 0; x <= std::min(r, w - 1); ++x) sum += row[x];
    for (int32_t x = 0; x < w; ++x) {
      // The divisor counts only cells inside: with w = 5 and r = 1, x = 0 averages 2 cells and x =
      // 2 averages 3.
      tmp[int64_t{y} * w + x] = sum / (std::min(w - 1, x + r) - std::max(0, x - r) + 1);
      // Sliding on: the cell entering the next window is added and the one leaving is dropped.
      if (x + r + 1 < w) sum += row[x + r + 1];
      if (x - r >= 0) sum -= row[x - r];
    }
  }
  for (int32_t x = 0; x < w; ++x) {
    double sum = 0;
    for (int32_t y = 0; y <= std::min(r, h - 1); ++y) sum += tmp[int64_t{y} * w + x];
    for (int32_t y = 0; y < h; ++y) {
      out[int64_t{y} * w + x] = sum / (std::min(h - 1, y + r) - std::max(0, y - r) + 1);
      if (y + r + 1 < h) sum += tmp[int64_t{y + r + 1} * w + x];
      if (y - r >= 0) sum -= tmp[int64_t{y - r} * w + x];
    }
  }
  return out;
}

std::vector<double> gaussianBlurGrid(std::vector<double> v, int32_t w, int32_t h, double sigma) {
  for (const int32_t r : gaussianBoxRadii(sigma)) v = boxBlurGrid(v, w, h, r);
  return v;
}

}  // namespace kp
