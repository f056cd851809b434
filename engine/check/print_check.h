// KolmiCheck: a pre-press check of an RGBA image for a print width. It estimates the effective
// resolution, detects a solid background or a missing transparency, halos left by a removed
// background, stray specks and nearly invisible residue, and details too thin to print, and
// names the tool that fixes each finding. Estimates only: it never changes the image.
//
// Every pass is linear in the pixel count; scratch memory is 1 byte (ink mask) + 2 bytes (one
// distance field) per pixel plus the ink runs. Pure: the same pixels and settings give the same
// report on every build.
#pragma once
#include "engine/check/check_types.h"
#include "engine/core/raster.h"

namespace kp {

// Throws UserError: "Não foi possível ler a imagem." for an empty raster, a short buffer or a bad
// native size, a size message beyond 16000 px on a side, and the form's range message for a width outside (0, 1000] cm or a minimum detail
// outside (0, 5] mm.
void validateCheck(RasterView image, const CheckParams& params);

[[nodiscard]] CheckReport checkPrint(RasterView image, const CheckParams& params);

}  // namespace kp
