// The 4 × 4 grid laid over the analysed raster: pixel (x, y) is in column min(3, ⌊4x ÷ w⌋) and row
// min(3, ⌊4y ÷ h⌋) (integer arithmetic: the same cells as ⌊x ÷ w × 4⌋ in floating point, since
// x ÷ w is never within an ulp of a quarter unless it is one). Per-cell pixel counts decide
// which cells show an issue.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/check/check_types.h"

namespace kp {

struct CellGrid {
  int32_t width = 0, height = 0;
  std::array<int32_t, kGridSize + 1> colStart{};  // first x of each column; colStart[4] = width
  std::array<int32_t, kGridSize + 1> rowStart{};  // first y of each row; rowStart[4] = height

  [[nodiscard]] static CellGrid of(int32_t width, int32_t height);
  [[nodiscard]] int32_t rowOf(int32_t y) const;
  [[nodiscard]] int32_t colOf(int32_t x) const;
};

// Pixel counts of one cell; the passes fill the fields they measure.
struct CellCounts {
  int64_t ink = 0, thin = 0, fringe = 0, speck = 0, faint = 0;
};
using CellTable = std::array<CellCounts, kCellCount>;

// Adds `amount` to `field` of the cells that the row span [x0, x1) of row `y` crosses, split at
// column boundaries.
void addSpan(CellTable& cells, const CellGrid& grid, int32_t y, int32_t x0, int32_t x1,
             int64_t CellCounts::*field);

// The issues of each cell (CellIssue bits) from its counts, for a w × h raster.
[[nodiscard]] std::array<CheckCell, kCellCount> cellIssues(const CellTable& cells, int32_t width, int32_t height);

}  // namespace kp
