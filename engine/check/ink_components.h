// 4-connected components of the ink mask, labelled by horizontal runs with a union-find (no
// recursion, no per-pixel labels: memory grows with the number of runs, and a component of
// millions of pixels costs no stack). Specks are the small isolated components: area ≤ the speck
// limit and below 1 % of the largest component. A field of many small dots (more than 40
// components, over 90 % of them small) is a halftone or a texture, not dirt: no specks then.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/check/cell_grid.h"
#include "engine/check/ink_mask.h"

namespace kp {

struct InkComponents {
  std::vector<int64_t> areas;  // pixels of each component, in order of first run (top-left first)
};

[[nodiscard]] InkComponents labelInk(const InkMask& mask);

struct SpeckCount {
  int64_t components = 0;
  int64_t specks = 0;  // 0 for dotted artwork
};

// When the count is not 0, also adds the speck pixels to `cells`.
[[nodiscard]] SpeckCount countSpecks(const InkMask& mask, int64_t speckLimitPx, const CellGrid& grid, CellTable& cells);

}  // namespace kp
