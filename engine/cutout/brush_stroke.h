// Erase and restore strokes on a cut-out mask. A stroke is a chain of round dabs (spacing 0.22 of
// the radius, at least 0.75 px); within one stroke dabs never accumulate (each pixel takes the
// strongest dab over it), successive strokes do. Coverage is kept only over the stroke's bounding
// box, so a stroke on a 12000-px export costs what it covers.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/cutout/cut_recipe.h"

namespace kp {

// `mask` w × h changed in place; `ownAlpha` (w × h) is what restoring brings back.
void applyStrokesInPlace(std::vector<uint8_t>& mask, std::span<const uint8_t> ownAlpha, int32_t w, int32_t h,
                         const NormRect& frame, const std::vector<BrushStroke>& strokes);

}  // namespace kp
