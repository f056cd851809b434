// Shading maps made from garment images, and the recolouring of a white shirt photograph.
// A photograph gives a shadow map (255 where the garment is at or above its median grey, darker in
// the folds) and a light map (brighter than the median); a luminance file (a grey image to be
// coloured) gives the same around its stated reference grey plus a detail map (its high-pass).
// The tissue of a photograph is its grey relative to its median (170 = the median), from which any
// shirt colour is made with the folds and highlights of the photo.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp {

struct GreyMap {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> v;
};

struct GarmentMaps {
  GreyMap shadow, light, detail;  // detail only for luminance files
};

struct Tissue {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> value, alpha;
};

// round(0.2126 R + 0.7152 G + 0.0722 B) of encoded values.
[[nodiscard]] uint8_t lumaOf(const uint8_t* rgba);

// The median grey of the opaque pixels (alpha > 250), every fifth pixel, at least 8; 128 with none.
[[nodiscard]] int32_t opaqueMedianGrey(RasterView image);

[[nodiscard]] GarmentMaps photoShading(RasterView photo);
// `ref` is the file's reference grey as a fraction (0.3–0.95).
[[nodiscard]] GarmentMaps luminanceShading(RasterView grey, double ref);

[[nodiscard]] Tissue photoTissue(RasterView photo);
// The tissue coloured to `target` (RGBA, the tissue's alpha).
[[nodiscard]] Raster recolorTissue(const Tissue& tissue, Rgb8 target);

}  // namespace kp
