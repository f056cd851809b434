// Pixel art enlarged in square blocks: the block size and phase, found from where colours change along
// sampled rows and columns, and the image read back at one pixel per block.
#pragma once
#include <cstdint>

#include "engine/core/raster.h"

namespace kp {

struct BlockGrid {
  int32_t size = 1;            // 1..12; 1 = not enlarged
  int32_t phaseX = 0, phaseY = 0;  // where the first whole block starts, pixels
  bool operator==(const BlockGrid&) const = default;
};

[[nodiscard]] BlockGrid findBlockGrid(RasterView src);

// One pixel per block, taken at the block's centre (clamped to the image).
[[nodiscard]] Raster sampleBlocks(RasterView src, const BlockGrid& grid);

}  // namespace kp
