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

// A running pass along direction (dx, dy) with dx in {0, 1} and dy in {−1, 0, 1}.
template <bool Max>
void linePass(std::vector<uint8_t>& m, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t half) {
  if (half <= 0) return;
  std::vector<uint8_t> line, pad, g, hb;
  auto walk = [&](int32_t x, int32_t y) {
    line.clear();
    for (int32_t cx = x, cy = y; cx >= 0 && cx < w && cy >= 0 && cy < h; cx += dx, cy += dy) line.push_back(m[int64_t{cy} * w + cx]);
    runLine<Max>(line, half, pad, g, hb);
    size_t i = 0;
    for (int32_t cx = x, cy = y; cx >= 0 && cx < w && cy >= 0 && cy < h; cx += dx, cy += dy) m[int64_t{cy} * w + cx] = line[i++];
  };
  if (dy == 0) {
    for (int32_t y = 0; y < h; ++y) walk(0, y);
  } else if (dx == 0) {
    for (int32_t x = 0; x < w; ++x) walk(x, 0);
  } else {
    // Every diagonal starts on the first column or on the entry row (top for dy = 1, bottom for −1).
    const int32_t entry = dy > 0 ? 0 : h - 1;
    for (int32_t y = 0; y < h; ++y) walk(0, y);
    for (int32_t x = 1; x < w; ++x) walk(x, entry);
  }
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
  linePass<Max>(m, w, h, 1, 0, r - 2 * d);
  linePass<Max>(m, w, h, 0, 1, r - 2 * d);
  linePass<Max>(m, w, h, 1, 1, d);
  linePass<Max>(m, w, h, 1, -1, d);
}

}  // namespace

void erodeInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius) { morph<false>(mask, w, h, radius); }
void dilateInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius) { morph<true>(mask, w, h, radius); }

}  // namespace kp
