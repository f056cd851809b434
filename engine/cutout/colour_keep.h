// The keep mask of one colour removal: 255 keeps a pixel, 0 removes it, values between are the
// soft edge. Global mode removes the colour everywhere; connected mode only where it is connected
// (4-neighbours within the outer threshold) to the seed points, through the whole uncropped
// picture when a crop is shown and the whole picture is given. Small kept specks close to the colour
// (JPEG noise) are cleaned up.
// Memory: one byte per pixel of work besides the mask; the distance comes either from a cached map
// (the studio's sliders) or is computed per pixel (exports, where a float map would take 4 bytes
// per pixel). Floods are scan-line fills, so their stacks stay small on any picture.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/oklab_distance.h"

namespace kp {

// The picture a recipe is rendered on.
struct CutPicture {
  RasterView rgba;
  NormRect frame;                  // the part of the original image it shows
  std::optional<RasterView> full;  // the whole uncropped picture at working resolution, when cropped
};

// τ = 0.4 (tolerance/100)², tolerance clamped to 0..100.
[[nodiscard]] double coreThreshold(double tolerance);
// σ = τ × softness/100; the outer threshold is τ + σ.
[[nodiscard]] double softWidth(double tolerance, double softness);

// Where the distance maps come from: cached (the studio) or none (computed per pixel).
struct DistanceSources {
  DistanceMaps* picture = nullptr;
  DistanceMaps* full = nullptr;
};

// w × h bytes. An operation without a valid colour keeps everything.
[[nodiscard]] std::vector<uint8_t> colourKeepMask(const CutPicture& picture, const ColourOp& op,
                                                  DistanceSources maps = {});

}  // namespace kp
