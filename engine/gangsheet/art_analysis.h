// What the gang sheet needs to know about an art's pixels: the box of its visible pixels, whether it
// has transparency or a solid background, the share of the box it covers and its occupancy mask.
// One pass over the rows; the mask marks every cell a visible pixel's area touches, so packing by the
// mask can only be more careful than the pixels.
#pragma once
#include "engine/core/raster.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

inline constexpr int32_t kMaskLongSide = 512;

// Sets pxW, pxH, hasAlpha, solidBg, alphaBox, coverage and mask of `art` from `image` (straight RGBA).
// An SVG (art.kind) always counts as transparent without a solid background and always gets a mask.
void analyseArtPixels(RasterView image, GangArt& art);

}  // namespace kp
