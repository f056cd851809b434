#include "engine/check/thin_details.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace kp {

namespace {

constexpr uint16_t kFar = 65535;

// A distance field on a (w + 2) × (h + 2) grid whose one-pixel frame stands for the outside of
// the image, so the passes need no bounds tests.
struct Field {
  int32_t w = 0, h = 0;  // of the image
  int64_t stride = 0;
  std::vector<uint16_t> d;
  [[nodiscard]] uint16_t* row(int32_t y) { return d.data() + (int64_t{y} + 1) * stride + 1; }  // y in -1..h
};

uint16_t step(uint16_t a, int32_t s) { return static_cast<uint16_t>(std::min<int32_t>(kFar, a + s)); }

// The two chamfer passes; pixels at 0 are the sources, others start at kFar.
void chamfer(Field& f) {
  for (int32_t y = 0; y < f.h; ++y) {
    uint16_t* r = f.row(y);
    const uint16_t* up = f.row(y - 1);
    for (int32_t x = 0; x < f.w; ++x) {
      if (r[x] == 0) continue;
      const uint16_t best = std::min({step(r[x - 1], 3), step(up[x], 3), step(up[x - 1], 4), step(up[x + 1], 4)});
      r[x] = std::min(r[x], best);
    }
  }
  for (int32_t y = f.h - 1; y >= 0; --y) {
    uint16_t* r = f.row(y);
    const uint16_t* down = f.row(y + 1);
    for (int32_t x = f.w - 1; x >= 0; --x) {
      if (r[x] == 0) continue;
      const uint16_t best = std::min({step(r[x + 1], 3), step(down[x], 3), step(down[x - 1], 4), step(down[x + 1], 4)});
      r[x] = std::min(r[x], best);
    }
  }
}

}  // namespace

int64_t countThinPixels(const InkMask& mask, int32_t coreDistance, const CellGrid& grid, CellTable& cells) {
  assert(mask.width <= kMaxThinSide && mask.height <= kMaxThinSide && coreDistance < kFar);
  Field f{mask.width, mask.height, int64_t{mask.width} + 2, {}};
  // Distance to paper: the frame (outside) and non-ink pixels are sources.
  f.d.assign(static_cast<size_t>(checkedMul(f.stride, int64_t{mask.height} + 2)), 0);
  for (int32_t y = 0; y < f.h; ++y) {
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    uint16_t* r = f.row(y);
    for (int32_t x = 0; x < f.w; ++x) r[x] = ink[x] ? kFar : 0;
  }
  chamfer(f);
  // Distance to the core, in the same buffer: the core is the source, the frame is never core.
  for (int32_t y = -1; y <= f.h; ++y) {
    uint16_t* r = f.row(y);
    const bool inside = y >= 0 && y < f.h;
    if (!inside) {
      std::fill(r - 1, r + f.w + 1, kFar);
      continue;
    }
    r[-1] = r[f.w] = kFar;
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    for (int32_t x = 0; x < f.w; ++x) r[x] = ink[x] && r[x] >= coreDistance ? 0 : kFar;
  }
  chamfer(f);
  int64_t thin = 0;
  for (int32_t y = 0; y < f.h; ++y) {
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    const uint16_t* r = f.row(y);
    for (int32_t c = 0; c < kGridSize; ++c) {
      CellCounts& cell = cells[grid.rowOf(y) * kGridSize + c];
      for (int32_t x = grid.colStart[c]; x < grid.colStart[c + 1]; ++x) {
        if (!ink[x]) continue;
        ++cell.ink;
        if (r[x] <= coreDistance) continue;
        ++cell.thin;
        ++thin;
      }
    }
  }
  return thin;
}

}  // namespace kp
