// The flat-artwork test of the engine choice: on a 256-px thumbnail, is the picture a few flat
// colours (logo, lettering) on a uniform background, and if so, the colour removal that cuts it
// (its operation and removed share), kept only when its edges are crisp: anti-aliased or
// photographic edges go to the AI models instead.
#pragma once
#include <optional>

#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

inline constexpr int32_t kThumbnailSide = 256;

struct FlatCut {
  ColourOp op;
  double removedShare = 0;  // 0..1
  bool operator==(const FlatCut&) const = default;
};

// The picture reduced (area average, never enlarged) to at most 256 px on its longer side.
[[nodiscard]] Raster flatArtThumbnail(RasterView picture);
[[nodiscard]] bool isFlatArt(RasterView thumbnail);
// None when the picture is not flat, the border is not one confident colour with 4 seeds, the
// removed share is outside 5..97 % or more than 8 % of the cut's boundary pixels are soft.
[[nodiscard]] std::optional<FlatCut> flatCut(RasterView thumbnail);

}  // namespace kp
