#include "engine/cutout/mask_smooth.h"

#include <algorithm>
#include <cmath>

#include "engine/cutout/cut_recipe.h"

namespace kp {
namespace {

constexpr int32_t kBandRows = 256;

int32_t meanOf(int64_t sum, int64_t count) { return static_cast<int32_t>((sum + count / 2) / count); }

// Box blur of radius r along a row of n values (window clipped to the row).
void boxRow(int32_t* v, int32_t n, int32_t r, std::vector<int32_t>& tmp) {
  tmp.assign(v, v + n);
  int64_t sum = 0;
  for (int32_t i = 0; i <= std::min(r, n - 1); ++i) sum += tmp[i];
  for (int32_t x = 0; x < n; ++x) {
    const int32_t lo = std::max(0, x - r), hi = std::min(n - 1, x + r);
    v[x] = meanOf(sum, hi - lo + 1);
    if (x + r + 1 < n) sum += tmp[x + r + 1];
    if (x - r >= 0) sum -= tmp[x - r];
  }
}

// Box blur of radius r down the columns of rows [0, rows) of `band` (row `first` of the picture),
// the window clipped to the picture and to the band.
void boxColumns(std::vector<int32_t>& band, int32_t w, int32_t rows, int32_t r, std::vector<int32_t>& tmp) {
  tmp = band;
  std::vector<int64_t> sum(static_cast<size_t>(w), 0);
  for (int32_t y = 0; y <= std::min(r, rows - 1); ++y)
    for (int32_t x = 0; x < w; ++x) sum[x] += tmp[int64_t{y} * w + x];
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t count = std::min(rows - 1, y + r) - std::max(0, y - r) + 1;
    int32_t* out = band.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) out[x] = meanOf(sum[x], count);
    if (y + r + 1 < rows)
      for (int32_t x = 0; x < w; ++x) sum[x] += tmp[int64_t{y + r + 1} * w + x];
    if (y - r >= 0)
      for (int32_t x = 0; x < w; ++x) sum[x] -= tmp[int64_t{y - r} * w + x];
  }
}

}  // namespace

std::vector<int32_t> gaussianBoxRadii(double sigma) {
  if (sigma < 0.3) return {};
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int32_t wl = static_cast<int32_t>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int32_t wu = wl + 2;
  const double m = std::floor((12 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4) + 0.5);
  std::vector<int32_t> radii;
  for (int32_t i = 0; i < 3; ++i) radii.push_back(((i < m ? wl : wu) - 1) / 2);
  return radii;
}

void smoothMaskInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, double sigma) {
  const std::vector<int32_t> radii = gaussianBoxRadii(sigma);
  if (radii.empty() || w <= 0 || h <= 0) return;
  const int32_t margin = radii[0] + radii[1] + radii[2];
  const double sharpen = 1 + 0.5 * sigma;
  std::vector<uint8_t> carry;  // original rows [y0 − margin, y0), already overwritten in `mask`
  std::vector<int32_t> band, tmp;
  const int32_t bandRows = std::max(kBandRows, margin);
  for (int32_t y0 = 0; y0 < h; y0 += bandRows) {
    const int32_t y1 = std::min(h, y0 + bandRows);
    const int32_t a = std::max(0, y0 - margin), b = std::min(h, y1 + margin), rows = b - a;
    band.resize(static_cast<size_t>(int64_t{rows} * w));
    for (int32_t y = a; y < b; ++y) {
      const uint8_t* src = y < y0 ? carry.data() + int64_t{y - a} * w : mask.data() + int64_t{y} * w;
      int32_t* dst = band.data() + int64_t{y - a} * w;
      for (int32_t x = 0; x < w; ++x) dst[x] = src[x] * 256;
    }
    for (int32_t y = 0; y < rows; ++y)
      for (const int32_t r : radii) boxRow(band.data() + int64_t{y} * w, w, r, tmp);
    for (const int32_t r : radii) boxColumns(band, w, rows, r, tmp);
    // Keep the originals the next band still needs before they are overwritten (bands are at
    // least `margin` rows, so they all lie in this band).
    carry.assign(mask.begin() + int64_t{y1 - std::min(margin, y1 - y0)} * w, mask.begin() + int64_t{y1} * w);
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* row = mask.data() + int64_t{y} * w;
      const int32_t* v = band.data() + int64_t{y - a} * w;
      for (int32_t x = 0; x < w; ++x) {
        if (v[x] == row[x] * 256) continue;  // unmoved by the blur: unchanged
        const double bv = row[x] / 255.0, vv = v[x] / (255.0 * 256);
        const double s = std::clamp((vv - 0.5) * sharpen + 0.5, 0.0, 1.0);
        row[x] = static_cast<uint8_t>(roundHalfUp((bv + (s - bv) * smoothstep(0.02, 0.1, std::fabs(vv - bv))) * 255));
      }
    }
  }
}

}  // namespace kp
