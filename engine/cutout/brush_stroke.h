// Erase and restore strokes on a cut-out mask. A stroke is a chain of round dabs (spacing 0.22 of
// the radius, at least 0.75 px); within one stroke dabs never accumulate (each pixel takes the
// strongest dab over it), successive strokes do. Coverage is kept only over the stroke's bounding
// box, so a stroke on a 12000-px export costs what it covers. The live brush (live_brush.h) stamps
// the same dabs piece by piece as the pointer moves.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/edge_colour.h"

namespace kp {

// `mask` w × h changed in place; `ownAlpha` (w × h) is what restoring brings back.
void applyStrokesInPlace(std::vector<uint8_t>& mask, std::span<const uint8_t> ownAlpha, int32_t w, int32_t h,
                         const NormRect& frame, const std::vector<BrushStroke>& strokes);

// Stamps the dabs of `s` that belong to its points from `from` on (point 0 its own dab, point i the
// dabs of the segment ending at it) into `coverage` (w × h, each pixel the strongest dab over it).
// Answers the rectangle of the stamped dabs, clamped to the picture (w = 0 when there is none).
PixelRect stampStroke(std::span<uint8_t> coverage, int32_t w, int32_t h, const NormRect& frame, const BrushStroke& s,
                      size_t from);

// Within `rect`: out = before erased (before × (1 − v)) or restored (before + (own − before) × v) by
// v = coverage/255 × opacity. All buffers w × h; `out` may be `before`.
void applyCoverage(std::span<const uint8_t> before, std::span<uint8_t> out, std::span<const uint8_t> ownAlpha,
                   std::span<const uint8_t> coverage, int32_t w, PixelRect rect, StrokeMode mode, double opacity);

}  // namespace kp
