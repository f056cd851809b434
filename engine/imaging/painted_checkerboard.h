// A transparency checkerboard painted into an image's pixels (a logo exported over the editor's grey
// and white squares): finding it along the border, and turning it back into transparency.
// Only the removal touches every pixel: two flood fills (iterative, so a region of millions of pixels
// needs no deep stack) and a pass over the pixels near the removed background.
#pragma once
#include <optional>

#include "engine/core/raster.h"
#include "engine/imaging/analysis.h"

namespace kp {

inline constexpr int32_t kMinCheckerboardSide = 48;  // smaller images are never tested

// The checkerboard's two greys and square size, read from the border band; nullopt when there is none
// or when a side is below kMinCheckerboardSide.
[[nodiscard]] std::optional<FakeBackground> findPaintedCheckerboard(RasterView src);

// A copy of `src` where the checkerboard connected to the border, and enclosed pieces of it, become
// transparent, and the art's anti-aliased edges against it get their alpha back. Pixels made fully
// transparent become transparent black, as a canvas gives them: an invisible leftover of the squares'
// greys must not read as colour changes (the block-size search compares raw pixels).
[[nodiscard]] Raster removePaintedCheckerboard(RasterView src, const FakeBackground& board);

}  // namespace kp
