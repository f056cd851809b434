// Details thinner than the process can print, found with the 3-4 chamfer distance (3 per
// orthogonal step, 4 per diagonal one; a forward pass from the top-left and a backward pass from
// the bottom-right). The core is the ink at least T from any non-ink pixel; ink farther than T
// from the core is thin: it is what an opening with a disc of radius T would remove.
//
// Border rule: pixels outside the image count as no ink (paper). Ink touching the edge therefore
// measures its thickness up to the edge, as it will print if the picture is cut there, and
// outside pixels are never core.
//
// Distances only matter up to T: they are stored as min(distance, far), one byte per pixel when
// T < 251 (the usual case) and two otherwise; sides up to kMaxThinSide keep every 16-bit distance
// (at most 4 × side) below "far". One field serves both passes. On a 2048 × 2048 artwork the passes
// are about half of the whole check.
#pragma once
#include <cstdint>

#include "engine/check/cell_grid.h"
#include "engine/check/ink_mask.h"

namespace kp {

inline constexpr int32_t kMaxThinSide = 16000;
inline constexpr int32_t kMaxCoreDistance = 65530;  // largest T; above any distance on such sides

// Thin ink pixels for the core distance `coreDistance` (T); adds `ink` and `thin` to `cells`.
[[nodiscard]] int64_t countThinPixels(const InkMask& mask, int32_t coreDistance, const CellGrid& grid, CellTable& cells);

}  // namespace kp
