#include "engine/check/thin_details.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <vector>

namespace kp {

namespace {

// A distance field on a (w + 2) × (h + 2) grid whose one-pixel frame stands for the outside of
// the image, so the passes need no bounds tests. kFar means "no source reached yet": values never
// exceed it (each pixel keeps the minimum with itself) and kFar + 4 still fits in D, so the passes
// add without saturating and vectorise. A stored distance is min(true distance, kFar), which
// decides "≥ T" and "≤ T" exactly for any T < kFar: one byte per pixel serves the usual small T.
template <class D>
struct Field {
  static constexpr D kFar = std::numeric_limits<D>::max() - 4;
  int32_t w = 0, h = 0;  // of the image
  int64_t stride = 0;
  std::unique_ptr<D[]> d;  // not zeroed: every cell is written before it is read
  [[nodiscard]] D* row(int32_t y) { return d.get() + (int64_t{y} + 1) * stride + 1; }  // y in -1..h
};

// What the outside contributes: 0 (paper) or kFar (never a source).
template <class D>
void setFrame(Field<D>& f, D value) {
  std::fill(f.row(-1) - 1, f.row(-1) + f.w + 1, value);
  std::fill(f.row(f.h) - 1, f.row(f.h) + f.w + 1, value);
  for (int32_t y = 0; y < f.h; ++y) f.row(y)[-1] = f.row(y)[f.w] = value;
}

// One row of a chamfer pass: first the three neighbours of the row already done (`prev`, above
// in the forward pass, below in the backward one), which vectorises, then the neighbour just done
// in the same row, in scan order.
template <class D>
void chamferRow(D* r, const D* prev, int32_t w, bool forward) {
  for (int32_t x = 0; x < w; ++x) {
    const int32_t diagonal = std::min(prev[x - 1], prev[x + 1]) + 4, straight = prev[x] + 3;
    r[x] = static_cast<D>(std::min<int32_t>(r[x], std::min(diagonal, straight)));
  }
  if (forward) {
    for (int32_t x = 1; x < w; ++x) r[x] = static_cast<D>(std::min<int32_t>(r[x], r[x - 1] + 3));
  } else {
    for (int32_t x = w - 2; x >= 0; --x) r[x] = static_cast<D>(std::min<int32_t>(r[x], r[x + 1] + 3));
  }
}

// The two chamfer passes; pixels at 0 are the sources, others start at kFar. The frame's own
// value (0 or kFar) is what the outside contributes.
template <class D>
void chamfer(Field<D>& f) {
  for (int32_t y = 0; y < f.h; ++y) {
    D* r = f.row(y);
    r[0] = static_cast<D>(std::min<int32_t>(r[0], r[-1] + 3));
    chamferRow(r, f.row(y - 1), f.w, true);
  }
  for (int32_t y = f.h - 1; y >= 0; --y) {
    D* r = f.row(y);
    r[f.w - 1] = static_cast<D>(std::min<int32_t>(r[f.w - 1], r[f.w] + 3));
    chamferRow(r, f.row(y + 1), f.w, false);
  }
}

template <class D>
int64_t thinPixels(const InkMask& mask, int32_t coreDistance, const CellGrid& grid, CellTable& cells) {
  constexpr D kFar = Field<D>::kFar;
  assert(coreDistance < kFar);
  Field<D> f{mask.width, mask.height, int64_t{mask.width} + 2,
             std::unique_ptr<D[]>(new D[static_cast<size_t>(checkedMul(int64_t{mask.width} + 2, int64_t{mask.height} + 2))])};
  // Distance to paper: the frame (outside) and non-ink pixels are sources.
  setFrame<D>(f, 0);
  for (int32_t y = 0; y < f.h; ++y) {
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    D* r = f.row(y);
    for (int32_t x = 0; x < f.w; ++x) r[x] = ink[x] ? kFar : 0;
  }
  chamfer(f);
  // Distance to the core, in the same buffer: the core is the source, the frame is never core.
  setFrame<D>(f, kFar);
  for (int32_t y = 0; y < f.h; ++y) {
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    D* r = f.row(y);
    for (int32_t x = 0; x < f.w; ++x) r[x] = ink[x] && r[x] >= coreDistance ? 0 : kFar;
  }
  chamfer(f);
  int64_t thin = 0;
  for (int32_t y = 0; y < f.h; ++y) {
    const uint8_t* ink = mask.ink.data() + int64_t{y} * f.w;
    const D* r = f.row(y);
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

}  // namespace

int64_t countThinPixels(const InkMask& mask, int32_t coreDistance, const CellGrid& grid, CellTable& cells) {
  static_assert(kMaxCoreDistance < Field<uint16_t>::kFar && 4 * kMaxThinSide < kMaxCoreDistance);
  assert(mask.width <= kMaxThinSide && mask.height <= kMaxThinSide && coreDistance <= kMaxCoreDistance);
  return coreDistance < Field<uint8_t>::kFar ? thinPixels<uint8_t>(mask, coreDistance, grid, cells)
                                             : thinPixels<uint16_t>(mask, coreDistance, grid, cells);
}

}  // namespace kp
