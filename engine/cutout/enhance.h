// "Melhorar imagem": the optional denoising of a cut-out's source picture, an edge-preserving
// (bilateral) 5 × 5 mean whose range weight follows the strength, then an optional contrast stretch
// between the 0.5 % darkest and lightest luminance levels. Pixels below alpha 16 are neither changed
// nor used; alpha never changes. Weights come from tables built with the engine's own exp, so both
// builds agree to the bit.
#pragma once
#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

// Nothing changes when `denoise` is 0 and `contrast` is off.
[[nodiscard]] Raster enhancePicture(RasterView picture, const EnhanceSettings& settings);

}  // namespace kp
