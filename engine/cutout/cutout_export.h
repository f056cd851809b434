// A recipe's cut-out written as a transparent PNG at the picture's own size: the final alpha is
// rendered over the whole picture (it needs whole-picture floods), the colours band by band into the
// streaming PNG writer. Peak memory is the source picture plus about two bytes per pixel (the alpha
// and the keep mask's work) plus one band of colour work.
#pragma once
#include "engine/cutout/colour_keep.h"
#include "engine/cutout/cut_recipe.h"
#include "engine/encode/byte_sink.h"

namespace kp {

inline constexpr int32_t kExportBandRows = 512;

// dpi 0: no resolution chunk. Returns the removed share in whole percent (removedSharePercent).
int32_t writeCutoutPng(const CutPicture& picture, const CutRecipe& recipe, const ByteSink& sink, double dpi = 0);

}  // namespace kp
