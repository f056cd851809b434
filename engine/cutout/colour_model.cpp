/*
 * Builds a colour model of a pixel set. It sums RGB, count, luma and luma² per cell, then adds 2 ×
 * 2 blocks into a pyramid up to a single cell. Colours are filled from the top down. Each cell
 * blends its own mean with the bilinear upsample of the coarser level, weighted by how full the
 * cell is. Noise is handled the same way down to a chosen level, then upsampled to the finest grid
 * and blurred. `at` samples the finest grids bilinearly at a pixel centre.
 */
#include "engine/cutout/colour_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/grid_blur.h"

namespace kp {
namespace {

// l and l2 let a cell's luma standard deviation come from sqrt(E[l²] − E[l]²).
struct Sums {
  double r = 0, g = 0, b = 0, n = 0, l = 0, l2 = 0;
  void add(const Sums& o) { r += o.r, g += o.g, b += o.b, n += o.n, l += o.l, l2 += o.l2; }
};

struct Level {
  int32_t w = 0, h = 0;
  std::vector<Sums> sums;
  std::vector<double> r, g, b, noise;
};

// Bilinear, centre-aligned upsampling of a coarser level's channel at a finer level's cell (i, j).
double fromCoarser(const std::vector<double>& v, const Level& c, int32_t i, int32_t j, double scale) {
  // This aligns the centres of the two grids. At scale 2, fine cells 0 and 1 sample coarse
  // coordinates −0.25 and 0.25.
  return bilinearGrid(v, c.w, c.h, (i + 0.5) / scale - 0.5, (j + 0.5) / scale - 0.5);
}

}  // namespace

ColourModel::ColourModel(RasterView picture, const std::vector<uint8_t>& set, int32_t cell)
    : cell_(cell), gw_((picture.width + cell - 1) / cell), gh_((picture.height + cell - 1) / cell) {
  std::vector<Level> levels(1);
  levels[0] = {gw_, gh_, std::vector<Sums>(static_cast<size_t>(int64_t{gw_} * gh_)), {}, {}, {}, {}};
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) {
      if (!set[int64_t{y} * picture.width + x]) continue;
      const uint8_t* p = picture.pixel(x, y);
      // These are the Rec. 601 luma weights.
      const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      Sums& s = levels[0].sums[int64_t{y / cell} * gw_ + x / cell];
      s.r += p[0], s.g += p[1], s.b += p[2], s.n += 1, s.l += l, s.l2 += l * l;
      empty_ = false;
    }
  // With an empty set, no pyramid is built and the colour and noise grids stay empty.
  if (empty_) return;
  // Each level halves the size, rounding up, until it reaches 1 × 1, so the top cell sums the
  // whole set.
  while (levels.back().w > 1 || levels.back().h > 1) {
    const Level& f = levels.back();
    Level c{(f.w + 1) / 2, (f.h + 1) / 2, {}, {}, {}, {}, {}};
    c.sums.resize(static_cast<size_t>(int64_t{c.w} * c.h));
    for (int32_t j = 0; j < f.h; ++j)
      for (int32_t i = 0; i < f.w; ++i) c.sums[int64_t{j / 2} * c.w + i / 2].add(f.sums[int64_t{j} * f.w + i]);
    levels.push_back(std::move(c));
  }
  const int32_t top = static_cast<int32_t>(levels.size()) - 1;
  const double s2 = double(cell) * cell;

  // Colours, from the top cell down.
  {
    Level& t = levels[top];
    const Sums& s = t.sums[0];
    // The top cell's count is positive here, since an empty set returned earlier.
    t.r = {s.r / s.n}, t.g = {s.g / s.n}, t.b = {s.b / s.n};
  }
  for (int32_t L = top - 1; L >= 0; --L) {
    Level& f = levels[L];
    const Level& c = levels[L + 1];
    const size_t n = f.sums.size();
    f.r.resize(n), f.g.resize(n), f.b.resize(n);
    // This is a quarter of a level-L cell's pixel capacity, cell² × 4^L. A cell at least a quarter
    // full uses only its own mean, and an empty cell (beta 0) takes the upsampled colour.
    const double full = s2 / 4 * std::ldexp(1.0, 2 * L);
    for (int32_t j = 0; j < f.h; ++j)
      for (int32_t i = 0; i < f.w; ++i) {
        const int64_t k = int64_t{j} * f.w + i;
        const Sums& s = f.sums[k];
        const double beta = s.n == 0 ? 0 : std::min(1.0, s.n / full);
        const double ur = fromCoarser(c.r, c, i, j, 2), ug = fromCoarser(c.g, c, i, j, 2), ub = fromCoarser(c.b, c, i, j, 2);
        f.r[k] = s.n == 0 ? ur : s.r / s.n * beta + ur * (1 - beta);
        f.g[k] = s.n == 0 ? ug : s.g / s.n * beta + ug * (1 - beta);
        f.b[k] = s.n == 0 ? ub : s.b / s.n * beta + ub * (1 - beta);
      }
  }
  r_ = std::move(levels[0].r), g_ = std::move(levels[0].g), b_ = std::move(levels[0].b);

  // Noise: the standard deviation of luma, from the top down to level A, then brought to the grid.
  const int32_t a = std::clamp<int32_t>(
      static_cast<int32_t>(std::floor(det::log2(12.0 * std::max(gw_, gh_) / 768) + 0.5)), 0, top);
  for (int32_t L = top; L >= a; --L) {
    Level& lv = levels[L];
    lv.noise.assign(lv.sums.size(), 0);
    const double full = 0.25 * s2 * std::ldexp(1.0, 2 * L);
    for (int32_t j = 0; j < lv.h; ++j)
      for (int32_t i = 0; i < lv.w; ++i) {
        const int64_t k = int64_t{j} * lv.w + i;
        // Unlike colour, noise inherits from the containing coarser cell without interpolation.
        // The top level's parent is 0.
        const double parent = L == top ? 0 : levels[L + 1].noise[int64_t{j / 2} * levels[L + 1].w + i / 2];
        const Sums& s = lv.sums[k];
        // Cells with fewer than 8 pixels take their parent's noise unchanged.
        if (s.n < 8) {
          lv.noise[k] = parent;
          continue;
        }
        // Clamping at 0 keeps rounding from giving a negative variance.
        const double mean = s.l / s.n, sd = std::sqrt(std::max(0.0, s.l2 / s.n - mean * mean));
        const double gamma = std::min(1.0, s.n / full);
        lv.noise[k] = sd * gamma + parent * (1 - gamma);
      }
  }
  const Level& la = levels[a];
  const double scale = std::ldexp(1.0, a);
  noise_.resize(static_cast<size_t>(int64_t{gw_} * gh_));
  for (int32_t j = 0; j < gh_; ++j)
    for (int32_t i = 0; i < gw_; ++i) noise_[int64_t{j} * gw_ + i] = fromCoarser(la.noise, la, i, j, scale);
  // Level a is stretched by 2^a onto the finest grid, then blurred with max(1, 2^a / 2).
  noise_ = gaussianBlurGrid(std::move(noise_), gw_, gh_, std::max(1.0, scale / 2));
}

ModelSample ColourModel::at(int32_t x, int32_t y) const {
  // These are pixel-centre grid coordinates. Example: cell 2, x = 0 gives −0.25.
  const double gx = (x + 0.5) / cell_ - 0.5, gy = (y + 0.5) / cell_ - 0.5;
  return {bilinearGrid(r_, gw_, gh_, gx, gy), bilinearGrid(g_, gw_, gh_, gx, gy), bilinearGrid(b_, gw_, gh_, gx, gy),
          bilinearGrid(noise_, gw_, gh_, gx, gy)};
}

}  // namespace kp
