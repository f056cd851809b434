// Preparation of the vectoriser's pixels (RGBA, unpremultiplied): colour bleed into semi-transparent
// pixels, resampling to the working size, and the edge-preserving smoothing that flattens texture
// and JPEG noise while keeping the edges between colours. Integer results, fixed arithmetic order:
// native and wasm agree to the bit.
#pragma once
#include <cstdint>

#include "engine/core/raster.h"

namespace kp {

// Pixels with alpha >= 240 are known; up to `passes` times, every unknown pixel with alpha above 0
// takes the mean colour of its known 8-neighbours (if any) and is known from the next pass on.
// Alpha is unchanged; a pass that changes nothing ends the bleed.
void bleedColorsInPlace(Raster& image, int32_t passes = 3);

// The image resampled to width x height: a copy at the same size, area averaging when neither side
// grows, else bilinear; colours weighted by alpha.
[[nodiscard]] Raster resampleRgba(RasterView src, int32_t width, int32_t height);

// Edge-preserving smoothing over the (2 radius + 1)^2 window: spatial weight exp(-(dx²+dy²)/(2σs²)),
// σs = max(1, radius/1.5), times the range weight exp(-8q/(2 rangeSigma²)), q = min(1023, floor(d²/8))
// of the squared RGB distance to the centre. Only pixels (and neighbours) with alpha >= 128 take part.
[[nodiscard]] Raster smoothPreservingEdges(const Raster& image, int32_t radius, double rangeSigma);

}  // namespace kp
