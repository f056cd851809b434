#include "engine/cutout/mask_morphology.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

// One 3 × 3 pass (square or cross) of min (`Max` false) or max.
template <bool Max>
void smallPass(std::vector<uint8_t>& m, int32_t w, int32_t h, bool square, std::vector<uint8_t>& tmp) {
  auto pick = [](uint8_t a, uint8_t b) { return Max ? std::max(a, b) : std::min(a, b); };
  tmp = m;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* up = tmp.data() + int64_t{std::max(0, y - 1)} * w;
    const uint8_t* mid = tmp.data() + int64_t{y} * w;
    const uint8_t* dn = tmp.data() + int64_t{std::min(h - 1, y + 1)} * w;
    uint8_t* out = m.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t l = std::max(0, x - 1), r = std::min(w - 1, x + 1);
      uint8_t v = pick(pick(mid[x], mid[l]), pick(mid[r], pick(up[x], dn[x])));
      if (square) v = pick(v, pick(pick(up[l], up[r]), pick(dn[l], dn[r])));
      out[x] = v;
    }
  }
}

// Running min/max of half-length `half` along one line (`line` gathered, edge values repeated).
template <bool Max>
void runLine(std::vector<uint8_t>& line, int32_t half, std::vector<uint8_t>& pad, std::vector<uint8_t>& g,
             std::vector<uint8_t>& hb) {
  const int32_t n = static_cast<int32_t>(line.size()), k = 2 * half + 1, len = n + 2 * half;
  auto pick = [](uint8_t a, uint8_t b) { return Max ? std::max(a, b) : std::min(a, b); };
  pad.assign(static_cast<size_t>(len), 0);
  for (int32_t i = 0; i < len; ++i) pad[i] = line[std::clamp(i - half, 0, n - 1)];
  g.resize(static_cast<size_t>(len));
  hb.resize(static_cast<size_t>(len));
  for (int32_t i = 0; i < len; ++i) g[i] = i % k == 0 ? pad[i] : pick(g[i - 1], pad[i]);
  for (int32_t i = len - 1; i >= 0; --i) hb[i] = (i % k == k - 1 || i == len - 1) ? pad[i] : pick(hb[i + 1], pad[i]);
  for (int32_t j = 0; j < n; ++j) line[j] = pick(hb[j], g[j + k - 1]);
}

// Running min/max of half-length `half` along the rows.
template <bool Max>
void rowPass(std::vector<uint8_t>& m, int32_t w, int32_t h, int32_t half) {
  std::vector<uint8_t> line, pad, g, hb;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = m.data() + int64_t{y} * w;
    line.assign(row, row + w);
    runLine<Max>(line, half, pad, g, hb);
    std::copy(line.begin(), line.end(), row);
  }
}

// Running min/max of half-length `half` along the lines of direction (sx, 1), sx in {−1, 0, 1},
// computed a row at a time (the blocks of van Herk/Gil-Werman are blocks of rows), so the passes
// down columns and diagonals read memory in order. Windows are clipped to their line, which for a
// min or max is the same as repeating the line's end values.
template <bool Max>
void downPass(std::vector<uint8_t>& m, int32_t w, int32_t h, int32_t sx, int32_t half) {
  if (half <= 0) return;
  auto pick = [](uint8_t a, uint8_t b) { return Max ? std::max(a, b) : std::min(a, b); };
  const int32_t k = 2 * half + 1;
  // Scratch reused from call to call: fresh memory costs more than the pass itself.
  thread_local std::vector<uint8_t> g, hb, out;
  g.resize(m.size()), hb.resize(m.size()), out.resize(m.size());
  auto at = [w](std::vector<uint8_t>& v, int32_t x, int32_t y) -> uint8_t& { return v[int64_t{y} * w + x]; };
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* gr = &at(g, 0, y);
    const uint8_t* mr = &at(m, 0, y);
    if (y % k == 0) {
      std::copy(mr, mr + w, gr);
      continue;
    }
    const uint8_t* prev = gr - w;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = x - sx;
      gr[x] = (px < 0 || px >= w) ? mr[x] : pick(prev[px], mr[x]);
    }
  }
  for (int32_t y = h - 1; y >= 0; --y) {
    uint8_t* hr = &at(hb, 0, y);
    const uint8_t* mr = &at(m, 0, y);
    if (y % k == k - 1 || y == h - 1) {
      std::copy(mr, mr + w, hr);
      continue;
    }
    const uint8_t* next = hr + w;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t nx = x + sx;
      hr[x] = (nx < 0 || nx >= w) ? mr[x] : pick(next[nx], mr[x]);
    }
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Steps available before and after (x, y) on its line.
      const int32_t back = std::min(y, sx == 0 ? y : sx > 0 ? x : w - 1 - x);
      const int32_t ahead = std::min(h - 1 - y, sx == 0 ? h - 1 - y : sx > 0 ? w - 1 - x : x);
      if (back >= half && ahead >= half) {
        at(out, x, y) = pick(at(hb, x - half * sx, y - half), at(g, x + half * sx, y + half));
        continue;
      }
      uint8_t v = at(m, x, y);
      for (int32_t t = -std::min(back, half); t <= std::min(ahead, half); ++t) v = pick(v, at(m, x + t * sx, y + t));
      at(out, x, y) = v;
    }
  std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(m.size()), m.begin());
}

template <bool Max>
void morph(std::vector<uint8_t>& m, int32_t w, int32_t h, int32_t r) {
  if (r <= 0 || w <= 0 || h <= 0) return;
  if (r <= 3) {
    std::vector<uint8_t> tmp;
    for (int32_t i = 0; i < r; ++i) smallPass<Max>(m, w, h, i % 2 == 0, tmp);
    return;
  }
  const int32_t d = static_cast<int32_t>(std::floor(0.293 * r + 0.5));
  if (r - 2 * d > 0) rowPass<Max>(m, w, h, r - 2 * d);
  downPass<Max>(m, w, h, 0, r - 2 * d);
  downPass<Max>(m, w, h, 1, d);
  downPass<Max>(m, w, h, -1, d);
}

}  // namespace

void erodeInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius) { morph<false>(mask, w, h, radius); }
void dilateInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius) { morph<true>(mask, w, h, radius); }

}  // namespace kp
