/*
 * Splits a raster into the 4 × 4 check grid, adds pixel runs to per-cell counters, and turns those
 * counters into issue bits. CellGrid::of computes the first pixel of each band once, and addSpan
 * uses those starts to cut a row run at column edges. rowOf and colOf place single coordinates
 * using the same rule. cellIssues reads the filled table and takes the width and height the grid
 * was built with.
 */
#include "engine/check/cell_grid.h"

#include <algorithm>

namespace kp {

namespace {
// Smallest i with min(3, ⌊4i ÷ n⌋) ≥ k, i.e. ⌈k·n ÷ 4⌉.
int32_t bandStart(int32_t k, int32_t n) { return static_cast<int32_t>((int64_t{k} * n + kGridSize - 1) / kGridSize); }
}  // namespace

// For width 10 the columns start at 0, 3, 5 and 8 (⌈10k ÷ 4⌉) and the last ends at 10. This agrees
// with colOf: x = 2 gives ⌊8 ÷ 10⌋ = 0, and x = 3 gives ⌊12 ÷ 10⌋ = 1.
CellGrid CellGrid::of(int32_t width, int32_t height) {
  CellGrid g{width, height, {}, {}};
  for (int32_t k = 0; k < kGridSize; ++k) {
    g.colStart[k] = bandStart(k, width);
    g.rowStart[k] = bandStart(k, height);
  }
  g.colStart[kGridSize] = width;
  g.rowStart[kGridSize] = height;
  return g;
}

int32_t CellGrid::rowOf(int32_t y) const {
  return std::min<int32_t>(kGridSize - 1, static_cast<int32_t>(int64_t{y} * kGridSize / height));
}

int32_t CellGrid::colOf(int32_t x) const {
  return std::min<int32_t>(kGridSize - 1, static_cast<int32_t>(int64_t{x} * kGridSize / width));
}

void addSpan(CellTable& cells, const CellGrid& grid, int32_t y, int32_t x0, int32_t x1,
             int64_t CellCounts::*field) {
  const int32_t base = grid.rowOf(y) * kGridSize;
  // The loop begins at x0's column and stops at the first column that starts at or after x1. An
  // empty or reversed span adds nothing because `to > from` fails.
  for (int32_t c = grid.colOf(x0); c < kGridSize && grid.colStart[c] < x1; ++c) {
    const int32_t from = std::max(x0, grid.colStart[c]), to = std::min(x1, grid.colStart[c + 1]);
    if (to > from) cells[base + c].*field += to - from;
  }
}

std::array<CheckCell, kCellCount> cellIssues(const CellTable& cells, int32_t width, int32_t height) {
  // The limits scale with the average cell area. For example, 1000 × 800 gives 50 000 px per cell.
  // A halo then needs more than 30 and more than 20 fringe pixels, and residue needs more than 100
  // faint pixels.
  const double cellArea = static_cast<double>(int64_t{width} * height) / kCellCount;
  std::array<CheckCell, kCellCount> out{};
  for (int32_t i = 0; i < kCellCount; ++i) {
    const CellCounts& c = cells[i];
    uint8_t issues = 0;
    if (c.thin >= 20 && c.thin * 100 >= c.ink) issues |= kIssueThin;  // thin ≥ max(20, 1 % of ink)
    if (c.fringe > 30 && static_cast<double>(c.fringe) > cellArea * 0.0004) issues |= kIssueHalo;
    if (c.speck > 0) issues |= kIssueSpecks;
    if (static_cast<double>(c.faint) > cellArea * 0.002) issues |= kIssueResidue;
    // Index i maps to column i % 4 and row i ÷ 4, the same row × 4 + col numbering that the
    // findings' cell lists use.
    out[i] = {i % kGridSize, i / kGridSize, issues};
  }
  return out;
}

}  // namespace kp
