/*
 * Implements the two field operations. The box blur keeps a running sum along each row and then
 * each column. The distance transform pads the mask with an outside frame, runs a one-dimensional
 * lower-envelope pass down every column and then along every row, and takes square roots at the
 * end. Both reuse scratch buffers sized to the longer side, so each line is worked in place
 * without allocating per line.
 */
#include "engine/mockup/field_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kp {
namespace {

// One line of `n` values at `stride` blurred into `out` (scratch of n).
void blurLine(float* p, int64_t stride, int32_t n, int32_t r, std::vector<double>& out) {
  double sum = 0;
  // The window only grows at its top and shrinks at its bottom, so each value enters and leaves
  // the sum once; n = 4, r = 1 gives windows [0,1], [0,2], [1,3], [2,3].
  int32_t lo = 0, hi = -1;  // window [lo, hi] currently summed
  for (int32_t i = 0; i < n; ++i) {
    const int32_t wantHi = std::min(n - 1, i + r), wantLo = std::max(0, i - r);
    while (hi < wantHi) sum += p[++hi * stride];
    while (lo < wantLo) sum -= p[lo++ * stride];
    // Dividing by the actual window size avoids darkening at the borders: the last pixel of 0 0 0
    // 9 averages two values to 4.5.
    out[i] = sum / (hi - lo + 1);
  }
  // Results are written back only after the whole line is done, because later windows still read
  // this line's unblurred values.
  for (int32_t i = 0; i < n; ++i) p[i * stride] = static_cast<float>(out[i]);
}

// Felzenszwalb–Huttenlocher: the lower envelope of parabolas rooted at f[q], in place.
void envelope(std::vector<double>& f, int32_t n, std::vector<double>& d, std::vector<int32_t>& v, std::vector<double>& z) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  int32_t k = -1;
  for (int32_t q = 0; q < n; ++q) {
    // Infinite samples (inside pixels) root no parabola; they only receive values from the
    // envelope.
    if (f[q] == inf) continue;
    while (true) {
      if (k < 0) {
        v[0] = q, z[0] = -inf, z[1] = inf, k = 0;
        break;
      }
      // s is where the parabola at q meets the one at v[k]; if that lies at or before z[k], v[k]
      // is hidden everywhere and is dropped.
      const double s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
      if (s <= z[k]) {
        --k;
        continue;
      }
      ++k, v[k] = q, z[k] = s, z[k + 1] = inf;
      break;
    }
  }
  // With no finite sample the whole line becomes infinite, and v and z are not read.
  if (k < 0) {
    std::fill(f.begin(), f.begin() + n, inf);
    return;
  }
  int32_t j = 0;
  for (int32_t q = 0; q < n; ++q) {
    while (z[j + 1] < q) ++j;
    const double dq = q - v[j];
    d[q] = dq * dq + f[v[j]];
  }
  std::copy(d.begin(), d.begin() + n, f.begin());
}

}  // namespace

void boxBlurInPlace(Field& f, int32_t r) {
  if (r < 1 || f.w <= 0 || f.h <= 0) return;
  std::vector<double> out(std::max(f.w, f.h));
  for (int32_t y = 0; y < f.h; ++y) blurLine(f.v.data() + static_cast<size_t>(y) * f.w, 1, f.w, r, out);
  for (int32_t x = 0; x < f.w; ++x) blurLine(f.v.data() + x, f.w, f.h, r, out);
}

Field distanceToOutside(std::span<const uint8_t> inside, int32_t w, int32_t h) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // A one-pixel frame of outside pixels around the grid.
  const int32_t W = w + 2, H = h + 2;
  // Frame pixels stay 0, so every padded column has a finite value at both ends, and pixels beyond
  // the grid count as outside.
  std::vector<double> sq(static_cast<size_t>(W) * H, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) sq[static_cast<size_t>(y + 1) * W + x + 1] = inside[static_cast<size_t>(y) * w + x] ? inf : 0;
  // z needs one extra slot for the closing breakpoint at infinity.
  const int32_t n = std::max(W, H);
  std::vector<double> line(n), d(n), z(n + 1);
  std::vector<int32_t> v(n);
  for (int32_t x = 0; x < W; ++x) {
    for (int32_t y = 0; y < H; ++y) line[y] = sq[static_cast<size_t>(y) * W + x];
    envelope(line, H, d, v, z);
    for (int32_t y = 0; y < H; ++y) sq[static_cast<size_t>(y) * W + x] = line[y];
  }
  for (int32_t y = 0; y < H; ++y) {
    std::copy_n(sq.begin() + static_cast<ptrdiff_t>(y) * W, W, line.begin());
    envelope(line, W, d, v, z);
    std::copy_n(line.begin(), W, sq.begin() + static_cast<ptrdiff_t>(y) * W);
  }
  Field out{w, h, std::vector<float>(static_cast<size_t>(w) * h, 0)};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out.v[static_cast<size_t>(y) * w + x] = static_cast<float>(std::sqrt(sq[static_cast<size_t>(y + 1) * W + x + 1]));
  return out;
}

}  // namespace kp
