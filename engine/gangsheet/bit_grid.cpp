/*
 * Supports packing by ink shape on 64-bit word rows. makeSpacingKernel turns the gaps into a
 * per-row half-width table. prepareShape dilates a footprint by that kernel with word shifts, and
 * records per-row longest runs, the row holding the longest run and a coarse-to-fine row order.
 * BitGrid holds plain, undilated stamps with padding columns and keeps each row's longest free run
 * current after every stamp or unstamp. The spacing is therefore applied once, on the tested side:
 * candidateColumns and mayFit are cheap filters built on the run data, fits tests the dilated
 * shape, and stamp writes the plain one.
 */
#include "engine/gangsheet/bit_grid.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

// The result is 0 for an empty or all-zero row.
int32_t longestRun(const uint8_t* cells, int32_t n) {
  int32_t best = 0, run = 0;
  for (int32_t i = 0; i < n; ++i) best = std::max(best, run = cells[i] ? run + 1 : 0);
  return best;
}

}  // namespace

// Negative gaps count as none. The radius is the gap in cells rounded up, and the 1e-9 keeps an
// exact multiple such as 2.0 / 0.5 at 4 rather than 5.
SpacingKernel makeSpacingKernel(double gx, double gy, double c) {
  gx = std::max(0.0, gx), gy = std::max(0.0, gy);
  SpacingKernel k;
  k.rx = gx > 0 ? static_cast<int32_t>(std::ceil(gx / c - 1e-9)) : 0;
  k.ry = gy > 0 ? static_cast<int32_t>(std::ceil(gy / c - 1e-9)) : 0;
  k.half.assign(2 * k.ry + 1, -1);
  for (int32_t dy = -k.ry; dy <= k.ry; ++dy)
    for (int32_t dx = 0; dx <= k.rx; ++dx) {
      // Distances are measured from the near edge of the offset cell, so a neighbour at |dx| = 1
      // is at distance 0. Worked example: with gx = 1.0 and c = 0.5, we get rx = 2, and dx = 2
      // gives h = 0.5 < 1, which is inside.
      const double h = std::max(std::abs(dx) - 1, 0) * c, v = std::max(std::abs(dy) - 1, 0) * c;
      const bool inside = (dx == 0 && dy == 0) ||
                          (gx > 0 && gy > 0 ? (h / gx) * (h / gx) + (v / gy) * (v / gy) < 1
                                            : (dx == 0 || h < gx) && (dy == 0 || v < gy));
      // dx rises, and h grows with it, so the value stored last is the largest offset inside the
      // gap on that row.
      if (inside) k.half[dy + k.ry] = dx;
    }
  return k;
}

namespace {

// Multi-word bit rows (bit i of word k = column 64k + i): `out` = `in` shifted by `by` columns
// (positive: towards higher columns), OR-ed in.
void orShifted(const uint64_t* in, uint64_t* out, int32_t words, int32_t by) {
  // The shift is split into whole words `w` and a remaining bit count `b`. Bits shifted past
  // either end of the row are dropped.
  const int32_t w = (by >= 0 ? by : -by) / 64, b = (by >= 0 ? by : -by) % 64;
  for (int32_t k = 0; k < words; ++k) {
    uint64_t v = 0;
    if (by >= 0) {
      if (k - w >= 0) v |= in[k - w] << b;
      // The carry from the neighbouring word is skipped when b is 0, because a 64-bit shift is
      // undefined.
      if (b && k - w - 1 >= 0) v |= in[k - w - 1] >> (64 - b);
    } else {
      if (k + w < words) v |= in[k + w] >> b;
      if (b && k + w + 1 < words) v |= in[k + w + 1] << (64 - b);
    }
    out[k] |= v;
  }
}

// Every set bit widened by `half` columns on both sides, by doubling spans: log(half) shifts.
void widen(std::vector<uint64_t>& row, int32_t words, int32_t half) {
  std::vector<uint64_t> next(static_cast<size_t>(words));
  for (int32_t span = 0; span < half;) {
    const int32_t step = std::min(span + 1, half - span);
    // Copying first keeps the original bits while both shifts read the unchanged `row`.
    next.assign(row.begin(), row.end());
    orShifted(row.data(), next.data(), words, step);
    orShifted(row.data(), next.data(), words, -step);
    row.swap(next);
    span += step;
  }
}

}  // namespace

PreparedShape prepareShape(Footprint plain, const SpacingKernel& kernel) {
  PreparedShape s;
  // The dilated frame grows by rx columns on each side and by ry rows above and below.
  s.dw = plain.w + 2 * kernel.rx, s.dh = plain.h + 2 * kernel.ry;
  s.words = (s.dw + 63) / 64;
  s.plainWords = (plain.w + 63) / 64;
  // The plain rows placed at the dilated frame's columns, then, per distinct half-width of the
  // kernel, widened once; each dilated row is the OR of the widened rows the kernel reaches.
  std::vector<uint64_t> placed(static_cast<size_t>(plain.h) * s.words, 0);
  for (int32_t y = 0; y < plain.h; ++y)
    for (int32_t x = 0; x < plain.w; ++x)
      if (plain.cells[static_cast<size_t>(y) * plain.w + x])
        placed[static_cast<size_t>(y) * s.words + (x + kernel.rx) / 64] |= uint64_t{1} << ((x + kernel.rx) % 64);
  // Widened rows are indexed by half-width 0..rx. Each half-width used by the kernel is built
  // once, and a half of 0 is a plain copy.
  std::vector<std::vector<uint64_t>> widened(static_cast<size_t>(kernel.rx) + 1);
  std::vector<uint64_t> row(static_cast<size_t>(s.words));
  for (int32_t half : kernel.half) {
    if (half < 0 || !widened[half].empty()) continue;
    widened[half].assign(placed.size(), 0);
    for (int32_t y = 0; y < plain.h; ++y) {
      row.assign(placed.begin() + static_cast<std::ptrdiff_t>(y) * s.words, placed.begin() + static_cast<std::ptrdiff_t>(y + 1) * s.words);
      widen(row, s.words, half);
      std::copy(row.begin(), row.end(), widened[half].begin() + static_cast<std::ptrdiff_t>(y) * s.words);
    }
  }
  s.bits.assign(static_cast<size_t>(s.dh) * s.words, 0);
  for (int32_t y = 0; y < plain.h; ++y)
    for (int32_t dy = -kernel.ry; dy <= kernel.ry; ++dy) {
      const int32_t half = kernel.half[dy + kernel.ry];
      if (half < 0) continue;
      const uint64_t* from = widened[half].data() + static_cast<size_t>(y) * s.words;
      uint64_t* to = s.bits.data() + static_cast<size_t>(y + dy + kernel.ry) * s.words;
      for (int32_t k = 0; k < s.words; ++k) to[k] |= from[k];
    }
  std::vector<uint8_t> dilated(static_cast<size_t>(s.dw) * s.dh, 0);
  for (int32_t y = 0; y < s.dh; ++y)
    for (int32_t x = 0; x < s.dw; ++x)
      dilated[static_cast<size_t>(y) * s.dw + x] = (s.bits[static_cast<size_t>(y) * s.words + x / 64] >> (x % 64)) & 1;
  s.runs.assign(s.dh, 0);
  std::vector<int32_t> nonEmpty;
  for (int32_t y = 0; y < s.dh; ++y) {
    const uint8_t* row = dilated.data() + static_cast<size_t>(y) * s.dw;
    s.runs[y] = longestRun(row, s.dw);
    // The strict comparison keeps the first row among those with equal longest runs.
    if (s.runs[y] > s.runs[s.longestRow]) s.longestRow = y;
    if (s.runs[y] > 0) nonEmpty.push_back(y);
  }
  s.firstRow = nonEmpty.empty() ? 0 : nonEmpty.front();
  {
    const uint8_t* row = dilated.data() + static_cast<size_t>(s.longestRow) * s.dw;
    // Finds the start of the first run that reaches the row's longest length.
    for (int32_t x = 0, run = 0; x < s.dw; ++x) {
      run = row[x] ? run + 1 : 0;
      if (run == s.runs[s.longestRow]) {
        s.longestStart = x - run + 1;
        break;
      }
    }
  }
  // The plain bits carry no rx offset: column x is bit x, as stamp expects.
  s.plainBits.assign(static_cast<size_t>(plain.h) * s.plainWords, 0);
  for (int32_t y = 0; y < plain.h; ++y)
    for (int32_t x = 0; x < plain.w; ++x)
      if (plain.cells[static_cast<size_t>(y) * plain.w + x]) s.plainBits[static_cast<size_t>(y) * s.plainWords + x / 64] |= uint64_t{1} << (x % 64);
  // Coarse to fine: rows at multiples of P, then P/2, ... 1, so a collision shows early.
  const int32_t n = static_cast<int32_t>(nonEmpty.size());
  // p is the smallest power of two that is ≥ n, and at least 2. Worked example: for n = 5, p = 8
  // and the order of indices is 0, 4, 2, 1, 3, so rows spread over the shape are tested first.
  int32_t p = 2;
  while (p < n) p *= 2;
  std::vector<uint8_t> listed(nonEmpty.size(), 0);
  for (int32_t step = p; step >= 1; step /= 2)
    for (int32_t i = 0; i < n; i += step)
      if (!listed[i]) listed[i] = 1, s.rowOrder.push_back(nonEmpty[i]);
  // `plain` is moved only after its cells have been read above. Moving it earlier would leave
  // those loops reading an empty footprint.
  s.plain = std::move(plain);
  return s;
}

BitGrid::BitGrid(int32_t usableColumns, int32_t pad, int32_t top)
    : usable_(usableColumns), pad_(pad), top_(top), stride_((2 * int64_t{pad} + usableColumns + 63) / 64 + 1) {
  grow(256 + top);
}

// Capacity doubles from at least 64 rows. New rows are zero and get a free run equal to the whole
// padded row, spare word included.
void BitGrid::grow(int64_t rows) {
  if (rows <= rows_) return;
  int64_t n = std::max<int64_t>(rows_, 64);
  while (n < rows) n *= 2;
  bits_.resize(static_cast<size_t>(n * stride_), 0);
  freeRun_.resize(static_cast<size_t>(n), static_cast<int32_t>(stride_ * 64));
  rows_ = n;
}

uint64_t BitGrid::wordAt(const uint64_t* row, int64_t bit) const {
  const int64_t w = bit >> 6, s = bit & 63;
  // Returns the 64 bits starting at `bit`. When bit is not word-aligned, row[w + 1] must exist.
  return s ? (row[w] >> s) | (row[w + 1] << (64 - s)) : row[w];
}

// If the grid row where the shape's longest dilated run, or its first row, would land has a
// shorter free run, no column on that row can work. Rows above the grid or below its grown height
// are not checked.
bool BitGrid::mayFit(const PreparedShape& shape, const SpacingKernel& kernel, int32_t row) const {
  const int64_t a = int64_t{row} - kernel.ry + top_ + shape.longestRow, b = int64_t{row} - kernel.ry + top_ + shape.firstRow;
  if (a >= 0 && a < rows_ && freeRun_[a] < shape.runs[shape.longestRow]) return false;
  if (b >= 0 && b < rows_ && freeRun_[b] < shape.runs[shape.firstRow]) return false;
  return true;
}

bool BitGrid::fits(const PreparedShape& shape, const SpacingKernel& kernel, int32_t col, int32_t row, int64_t& work) const {
  const int64_t bit0 = int64_t{pad_} + col - kernel.rx;
  // bit0 is where dilated column 0 falls, rx columns left of the plain top-left. A shape running
  // left of the grid or into the spare word is refused.
  if (bit0 < 0 || bit0 + shape.dw > stride_ * 64 - 64) return false;
  const int64_t gridTop = int64_t{row} - kernel.ry + top_;
  for (int32_t y : shape.rowOrder) {
    const int64_t g = gridTop + y;
    // Rows above the grid or below its grown height hold no stamps, so they cannot collide.
    if (g < 0 || g >= rows_) continue;
    ++work;
    const uint64_t* gridRow = bits_.data() + g * stride_;
    const uint64_t* shapeRow = shape.bits.data() + static_cast<size_t>(y) * shape.words;
    for (int32_t k = 0; k < shape.words; ++k)
      if (shapeRow[k] & wordAt(gridRow, bit0 + 64 * int64_t{k})) return false;
  }
  return true;
}

bool BitGrid::stamp(const PreparedShape& shape, int32_t col, int32_t row) {
  bool overlapped = false;
  // Growing first makes every row of the footprint exist before any write.
  grow(int64_t{row} + top_ + shape.plain.h + 1);
  const int64_t bit0 = int64_t{pad_} + col;
  for (int32_t y = 0; y < shape.plain.h; ++y) {
    const int64_t g = int64_t{row} + top_ + y;
    if (g < 0) continue;
    uint64_t* gridRow = bits_.data() + g * stride_;
    for (int32_t k = 0; k < shape.plainWords; ++k) {
      const uint64_t v = shape.plainBits[static_cast<size_t>(y) * shape.plainWords + k];
      const int64_t b = bit0 + 64 * int64_t{k}, w = b >> 6, s = b & 63;
      // Cells beyond the padded grid (a kept piece far into a margin) are not recorded.
      if (w >= 0 && w < stride_) overlapped = overlapped || (gridRow[w] & (v << s)), gridRow[w] |= v << s;
      if (s && w + 1 >= 0 && w + 1 < stride_) overlapped = overlapped || (gridRow[w + 1] & (v >> (64 - s))), gridRow[w + 1] |= v >> (64 - s);
    }
    // Each changed row's free run is recomputed by a full bit scan of the padded row.
    refreshRuns(g);
  }
  return overlapped;
}

// AND NOT clears bits without knowing who set them, which is why a stamp that overlapped another
// must not be unstamped.
void BitGrid::unstamp(const PreparedShape& shape, int32_t col, int32_t row) {
  const int64_t bit0 = int64_t{pad_} + col;
  for (int32_t y = 0; y < shape.plain.h; ++y) {
    const int64_t g = int64_t{row} + top_ + y;
    if (g < 0 || g >= rows_) continue;
    uint64_t* gridRow = bits_.data() + g * stride_;
    for (int32_t k = 0; k < shape.plainWords; ++k) {
      const uint64_t v = shape.plainBits[static_cast<size_t>(y) * shape.plainWords + k];
      const int64_t b = bit0 + 64 * int64_t{k}, w = b >> 6, s = b & 63;
      if (w >= 0 && w < stride_) gridRow[w] &= ~(v << s);
      if (s && w + 1 >= 0 && w + 1 < stride_) gridRow[w + 1] &= ~(v >> (64 - s));
    }
    refreshRuns(g);
  }
}

void BitGrid::candidateColumns(const PreparedShape& shape, const SpacingKernel& kernel, int32_t row, std::vector<uint64_t>& out) const {
  const int32_t outWords = (usable_ + 63) / 64;
  out.assign(static_cast<size_t>(outWords), ~uint64_t{0});
  const int64_t g = int64_t{row} - kernel.ry + top_ + shape.longestRow;
  const int32_t length = shape.runs[shape.longestRow];
  // With no grid row to test, or an empty shape, every column stays a candidate.
  if (g < 0 || g >= rows_ || length == 0) return;
  // Free bits of the grid row, then the bits that start `length` free bits (doubling shifts).
  std::vector<uint64_t> starts(static_cast<size_t>(stride_));
  const uint64_t* gridRow = bits_.data() + g * stride_;
  // After the loop, bit i is set only if bits i .. i + length - 1 are all free. Worked example:
  // length 5 grows in steps 1, 2, 1.
  for (int64_t k = 0; k < stride_; ++k) starts[k] = ~gridRow[k];
  for (int32_t have = 1; have < length;) {
    const int32_t step = std::min(have, length - have);
    for (int64_t k = 0; k < stride_; ++k) {
      uint64_t shifted = step < 64 ? starts[k] >> step : 0;
      const int64_t w = k + step / 64, b = step % 64;
      // Words past the row end read as 0 (taken), so a run cannot extend beyond the padded row.
      // The update can be done in place because word k reads only words k and above, which are not
      // yet updated in this pass.
      if (step >= 64) shifted = w < stride_ ? (starts[w] >> b) | (b && w + 1 < stride_ ? starts[w + 1] << (64 - b) : 0) : 0;
      else if (b && k + 1 < stride_) shifted |= starts[k + 1] << (64 - b);
      starts[k] &= shifted;
    }
    have += step;
  }
  // Column c puts the run's first cell on bit pad + c - rx + longestStart.
  const int64_t offset = int64_t{pad_} - kernel.rx + shape.longestStart;
  // Words outside the row read as 0, so columns that fall there are never candidates.
  const auto at = [&](int64_t w) { return w >= 0 && w < stride_ ? starts[static_cast<size_t>(w)] : 0; };
  for (int32_t k = 0; k < outWords; ++k) {
    const int64_t bit = offset + 64 * int64_t{k}, w = bit >> 6, b = bit & 63;
    out[k] = b ? (at(w) >> b) | (at(w + 1) << (64 - b)) : at(w);
  }
}

void BitGrid::refreshRuns(int64_t g) {
  const uint64_t* row = bits_.data() + g * stride_;
  int32_t best = 0, run = 0;
  // Zero bits are free; the run is counted across the whole padded row, spare word included.
  for (int64_t b = 0; b < stride_ * 64; ++b) best = std::max(best, run = (row[b >> 6] >> (b & 63)) & 1 ? 0 : run + 1);
  freeRun_[g] = best;
}

}  // namespace kp
