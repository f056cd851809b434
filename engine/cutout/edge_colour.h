// The colours of a cut-out's edge pixels. Where a colour removal cut, an edge pixel is a mix of the
// removed colour K and the artwork's colour F beside it: it is unmixed (alpha from where it lies
// between K and F, colour moved towards F) by the "remoção de halos" strength. F is the nearest
// sure-opaque colour that explains the pixel: the opaque pixels within 2 px, then the local mean of
// the artwork's interior. A refined AI matte brings its own corrected colours. Elsewhere only pixels that are actually such a mix with the removed
// background move towards the interior colour: an opaque black outline around a yellow fill, or
// small lettering, keeps its colour.
// Works on a rectangle grown by `edgeColourReach` (cells snapped to the picture's grid), so a band
// or a brush rectangle gives exactly the bytes of the whole picture there.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/cutout/matte_refine.h"

namespace kp {

struct PixelRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct EdgeColourInput {
  RasterView source;                // the picture's colours (w × h)
  std::span<const uint8_t> alpha;   // the final alpha, w × h
  double u = 1;                     // scale unit of the picture
  std::vector<Rgb8> keyed;          // the removed colours, in order of appearance
  double defringe = 0;              // 0..100; 0 leaves the colours as they are
  // Corrected colours of a refined AI matte (matte_refine.h), indices into the whole picture. With
  // any, the listed pixels move towards them and the generic halo removal is not done.
  std::vector<const MattePatch*> patches;
};

// Pixels over which one alpha change can change other output pixels.
[[nodiscard]] int32_t edgeColourReach(double u, int32_t cell);

// Writes `rect` of the final RGBA into `out` (rect.w × 4 bytes per row, `outStride` apart).
void renderEdgeColours(const EdgeColourInput& in, PixelRect rect, uint8_t* out, int64_t outStride);

}  // namespace kp
