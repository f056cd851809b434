#include "engine/check/thin_details.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

namespace kp {

namespace {

// "No source reached yet". Values never exceed it (each pixel keeps the minimum with itself), and
// kFar + 4 still fits in 16 bits, so the passes add without saturating and vectorise.
constexpr uint16_t kFar = 65531;

// A distance field on a (w + 2) × (h + 2) grid whose one-pixel frame stands for the outside of
// the image, so the passes need no bounds tests.
struct Field {
  int32_t w = 0, h = 0;  // of the image
  int64_t stride = 0;
  std::unique_ptr<uint16_t[]> d;  // not zeroed: every cell is written before it is read
  [[nodiscard]] uint16_t* row(int32_t y) { return d.get() + (int64_t{y} + 1) * stride + 1; }  // y in -1..h
};

// One row of a chamfer pass: first the three neighbours of the row already done (`prev`, above
// in the forward pass, below in the backward one), which vectorises, then the neighbour just done
// in the same row, in scan order.
void chamferRow(uint16_t* r, const uint16_t* prev, int32_t w, bool forward) {
  for (int32_t x = 0; x < w; ++x) {
    const int32_t diagonal = std::min(prev[x - 1], prev[x + 1]) + 4, straight = prev[x] + 3;
    r[x] = static_cast<uint16_t>(std::min<int32_t>(r[x], std::min(diagonal, straight)));
  }
  if (forward) {
    for (int32_t x = 1; x < w; ++x) r[x] = static_cast<uint16_t>(std::min<int32_t>(r[x], r[x - 1] + 3));
  } else {
    for (int32_t x = w - 2; x >= 0; --x) r[x] = static_cast<uint16_t>(std::min<int32_t>(r[x], r[x + 1] + 3));
  }
}

// The two chamfer passes; pixels at 0 are the sources, others start at kFar. The frame's own
// value (0 or kFar) is what the outside contributes.
void chamfer(Field& f) {
  for (int32_t y = 0; y < f.h; ++y) {
    uint16_t* r = f.row(y);
    r[0] = static_cast<uint16_t>(std::min<int32_t>(r[0], r[-1] + 3));
    chamferRow(r, f.row(y - 1), f.w, true);
  }
  for (int32_t y = f.h - 1; y >= 0; --y) {
    uint16_t* r = f.row(y);
    r[f.w - 1] = static_cast<uint16_t>(std::min<int32_t>(r[f.w - 1], r[f.w] + 3));
    chamferRow(r, f.row(y + 1), f.w, false);
  }
}

}  // namespace

int64_t countThinPixels(const InkMask& mask, int32_t coreDistance, const CellGrid& grid, CellTable& cells) {
  assert(mask.width <= kMaxThinSide && mask.height <= kMaxThinSide && coreDistance <= kMaxCoreDistance);
  static_assert(kMaxCoreDistance < kFar && 4 * kMaxThinSide < kMaxCoreDistance);
  Field f{mask.width, mask.height, int64_t{mask.width} + 2,
          std::unique_ptr<uint16_t[]>(new uint16_t[static_cast<size_t>(checkedMul(int64_t{mask.width} + 2, int64_t{mask.height} + 2))])};
  // Distance to paper: the frame (outside) and non-ink pixels are sources.
  for (int32_t y = -1; y <= f.h; ++y) {
    uint16_t* r = f.row(y);
    if (y < 0 || y == f.h) {
      std::fill(r - 1, r + f.w + 1, uint16_t{0});
      continue;
    }
    r[-1] = r[f.w] = 0;
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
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
