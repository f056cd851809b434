// A segmentation model's coarse probability mask brought to the picture's resolution by a guided
// filter with the picture's luminance as guide (edges follow the picture, not the model's grid),
// then bent by the "Intensidade da remoção" curve. Works on a grid of at most about 1024 cells on
// the longer side; only the final sampling is per pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

// The strength curve: smoothstep(t − 0.45, t + 0.45, x) with t = 0.5 + (strength − 50)/100 × 0.8.
[[nodiscard]] double strengthCurve(double strength, double x);

// round(255 × strengthCurve(guided mask)), the guided mask (0..1) made a pixel at a time: the alpha of
// an AI operation without edge refinement.
[[nodiscard]] std::vector<uint8_t> aiAlpha(RasterView picture, const NormRect& frame, const AiOp& op, double strength);

}  // namespace kp
