// Translucent pixels that betray a removed background. A fringe pixel (halo) is a translucent
// pixel (alpha 8..247) whose colour is far (sum of absolute RGB differences > 90) from the mean of
// the nearly opaque (alpha ≥ 250) pixels of its 3 × 3 neighbourhood: the old background's outline.
// A faint pixel (alpha 1..24) is nearly invisible residue a printer may still lay down as dust.
// Fringe and the faint total look at interior pixels only (they need all 8 neighbours); the
// per-cell faint counts take every pixel.
#pragma once
#include <cstdint>

#include "engine/check/cell_grid.h"
#include "engine/core/raster.h"

namespace kp {

struct EdgePixels {
  int64_t faint = 0;   // interior pixels with alpha 1..24
  int64_t fringe = 0;  // interior fringe pixels
};

// Also adds `fringe` and `faint` to `cells`.
[[nodiscard]] EdgePixels findEdgePixels(RasterView image, const CellGrid& grid, CellTable& cells);

}  // namespace kp
