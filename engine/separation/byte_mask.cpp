/*
 * Edits single-byte ink masks in place, with 128 splitting ink from non-ink throughout. Trap and
 * choke each build a chamfer distance map padded by kPad, seeded by ink for trap and by non-ink
 * for choke, then set pixel values from those distances. The flood fill collects a 4-connected
 * region as row spans and only then hands its pixels to the caller.
 */
#include "engine/separation/byte_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/checked.h"

namespace kp {
namespace {

// Distance left on pixels that no seed reaches, and the ceiling that relaxed sums saturate to.
constexpr uint16_t kFar = 65535;
// The farthest steps reach two rows or columns away, so this padding lets relax read neighbours
// without bounds checks; the padding is never relaxed and stays kFar.
constexpr int32_t kPad = 2;

struct Step {
  int32_t dx, dy;
  uint16_t cost;
};
// The half of the 5 × 5 neighbourhood already visited by a forward (top-left to bottom-right) scan.
constexpr Step kForward[] = {{-1, 0, 5},  {0, -1, 5},  {-1, -1, 7}, {1, -1, 7},
                             {-2, -1, 11}, {2, -1, 11}, {-1, -2, 11}, {1, -2, 11}};

// Chamfer distance (1/5 px) from every pixel to the nearest pixel for which `seed` holds; the
// two-pixel frame around the mask never seeds and is never a target.
template <class Seed>
std::vector<uint16_t> chamfer(const ByteMask& m, Seed seed) {
  const int32_t pw = m.width + 2 * kPad, ph = m.height + 2 * kPad;
  std::vector<uint16_t> d(static_cast<size_t>(checkedMul(pw, ph)), kFar);
  for (int32_t y = 0; y < m.height; ++y) {
    const uint8_t* src = m.row(y);
    uint16_t* dst = d.data() + static_cast<size_t>(y + kPad) * pw + kPad;
    for (int32_t x = 0; x < m.width; ++x)
      if (seed(src[x])) dst[x] = 0;
  }
  auto relax = [&](int32_t x, int32_t y, int32_t sign) {
    uint16_t* p = d.data() + static_cast<size_t>(y) * pw + x;
    uint32_t best = *p;
    for (const Step& s : kForward) {
      // The backward pass negates the offsets to cover the mirror half of the neighbourhood;
      // 32-bit sums keep kFar + 11 from wrapping. Example: a pixel two to the right of a seed
      // costs 5 + 5 = 10.
      const uint32_t v = p[sign * (s.dy * pw + s.dx)] + uint32_t{s.cost};
      if (v < best) best = v;
    }
    *p = static_cast<uint16_t>(std::min<uint32_t>(best, kFar));
  };
  for (int32_t y = kPad; y < ph - kPad; ++y)
    for (int32_t x = kPad; x < pw - kPad; ++x) relax(x, y, 1);
  for (int32_t y = ph - kPad - 1; y >= kPad; --y)
    for (int32_t x = pw - kPad - 1; x >= kPad; --x) relax(x, y, -1);
  return d;
}

// Rounds half up after clamping: 127.5 gives 128, and -3 gives 0.
uint8_t scaled(double v) { return static_cast<uint8_t>(std::floor(std::clamp(v, 0.0, 255.0) + 0.5)); }

}  // namespace

ByteMask::ByteMask(int32_t w, int32_t h, uint8_t fill)
    : width(w), height(h), values(static_cast<size_t>(checkedMul(w, h)), fill) {}

void trapInPlace(ByteMask& mask, double d) {
  if (!(d > 0) || mask.values.empty()) return;
  const std::vector<uint16_t> dist = chamfer(mask, [](uint8_t v) { return v >= 128; });
  const int32_t pw = mask.width + 2 * kPad;
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.row(y);
    const uint16_t* dr = dist.data() + static_cast<size_t>(y + kPad) * pw + kPad;
    for (int32_t x = 0; x < mask.width; ++x) {
      // kFar here means the mask holds no ink at all.
      if (row[x] >= 128 || dr[x] == kFar) continue;
      const double t = dr[x] / 5.0;
      // Example, d = 2: t = 1 or 2 gives 255, a knight step further out (t = 2.2) gives round(255
      // × 0.8) = 204, and t = 3 gives 0.
      row[x] = std::max(row[x], scaled(255 * std::clamp(d - t + 1, 0.0, 1.0)));
    }
  }
}

void chokeInPlace(ByteMask& mask, double c) {
  if (mask.values.empty()) return;
  if (!(c > 0)) return;
  const std::vector<uint16_t> dist = chamfer(mask, [](uint8_t v) { return v < 128; });
  const int32_t pw = mask.width + 2 * kPad;
  // The frame is no ink: pixels reach it within their distance to the mask's border.
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.row(y);
    const uint16_t* dr = dist.data() + static_cast<size_t>(y + kPad) * pw + kPad;
    for (int32_t x = 0; x < mask.width; ++x) {
      // Every non-ink pixel, soft or not, is cleared.
      if (row[x] < 128) {
        row[x] = 0;
        continue;
      }
      // Example: x = 0 gives edge 5, so a border pixel counts as one pixel from no ink even when
      // dr is kFar.
      const int32_t edge = 5 * (1 + std::min({x, y, mask.width - 1 - x, mask.height - 1 - y}));
      const double t = std::min<int32_t>(dr[x], edge) / 5.0;
      // With c = 1: t = 1 gives 0, t = 1.4 keeps 40 % of the value, and t ≥ 2 keeps all of it.
      row[x] = scaled(row[x] * std::clamp(t - c, 0.0, 1.0));
    }
  }
}

void floodRegion(ByteMask& m, int32_t x0, int32_t y0, const std::function<bool(uint8_t)>& inside,
                 const std::function<void(int32_t, int32_t)>& visit, std::vector<uint8_t>& seen) {
  if (x0 < 0 || y0 < 0 || x0 >= m.width || y0 >= m.height || !inside(m.at(x0, y0))) return;
  // resize only grows the scratch and keeps what is already there, so seen must arrive all zero.
  seen.resize(m.values.size(), 0);
  struct Span {
    int32_t y, l, r;
  };
  std::vector<Span> spans;
  std::vector<std::pair<int32_t, int32_t>> stack{{x0, y0}};
  auto open = [&](size_t i) { return !seen[i] && inside(m.values[i]); };
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    const size_t base = static_cast<size_t>(y) * m.width;
    // A run can be seeded more than once before it is filled; the later pops land on seen pixels
    // and are dropped.
    if (seen[base + x]) continue;
    int32_t l = x, r = x;
    while (l > 0 && open(base + l - 1)) --l;
    while (r + 1 < m.width && open(base + r + 1)) ++r;
    for (int32_t i = l; i <= r; ++i) seen[base + i] = 1;
    spans.push_back({y, l, r});
    // One seed per run of open pixels directly above and below the span; diagonals are never
    // followed.
    for (int32_t ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= m.height) continue;
      const size_t nb = static_cast<size_t>(ny) * m.width;
      bool run = false;
      for (int32_t i = l; i <= r; ++i) {
        const bool in = open(nb + i);
        if (in && !run) stack.push_back({i, ny});
        run = in;
      }
    }
  }
  for (const Span& s : spans) {
    const size_t base = static_cast<size_t>(s.y) * m.width;
    for (int32_t i = s.l; i <= s.r; ++i) {
      // Clearing here leaves the scratch all zero for the caller's next call.
      seen[base + i] = 0;
      visit(i, s.y);
    }
  }
}

PixelPoint pixelAt(double rx, double ry, int32_t w, int32_t h) {
  auto clampTo = [](double v, int32_t n) {
    // Example: rx = 1 with w = 100 gives 100, which is clamped to 99; NaN or infinite input gives
    // 0.
    const double f = std::floor(v * n);
    return static_cast<int32_t>(std::clamp(std::isfinite(f) ? f : 0.0, 0.0, double(n - 1)));
  };
  return {clampTo(rx, w), clampTo(ry, h)};
}

}  // namespace kp
