// A segmentation model's coarse probability mask brought to the picture's resolution by a guided
// filter with the picture's luminance as guide (edges follow the picture, not the model's grid),
// then bent by the "Intensidade da remoção" curve. Works on a grid of at most about 1024 cells on
// the longer side; only the final sampling is per pixel. A clean mask keeps the model's own edge:
// its filter reaches no further than one of the mask's pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

// The strength curve: smoothstep(t − 0.45, t + 0.45, x) with t = 0.5 + (strength − 50)/100 × 0.8.
[[nodiscard]] double strengthCurve(double strength, double x);

// Whether the model's mask is clean and is to be left as the model gave it: no protected face (whose
// hair the refinement repairs), and half-certain pixels (64 < p < 191) fewer than 5 % of its
// foreground (p ≥ 128). Such a mask's edge is already where the model saw it; a filter reaching over
// several of its pixels, or a re-estimated edge band, would blur it where the picture's edge is faint
// or print the background's texture into it.
[[nodiscard]] bool keepsModelEdge(const AiOp& op);

// round(255 × strengthCurve(guided mask)), the guided mask (0..1) made a pixel at a time: the alpha of
// an AI operation without edge refinement.
[[nodiscard]] std::vector<uint8_t> aiAlpha(RasterView picture, const NormRect& frame, const AiOp& op, double strength);

}  // namespace kp
