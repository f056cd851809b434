// The alpha of an AI operation: the model's coarse mask brought to the picture (guided_mask.h), bent
// by the strength, then, for the automatic run's masks, its uncertain edge band re-estimated from the
// colours of the sure foreground and the sure background around it (colour unmixing), with repairs
// for hair around a protected face. Also gives the corrected colours of the refined edge pixels (the
// background's colour taken out), which the renderer applies. Deterministic: the same inputs give the
// same bytes in every build.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

struct MattePatch {
  std::vector<uint32_t> band;  // pixel indices (y × w + x); a pixel may repeat, the later entry wins
  std::vector<uint8_t> rgb;    // three bytes per listed pixel: its corrected colour
  bool operator==(const MattePatch&) const = default;
};

struct MatteStats {
  int64_t bandPixels = 0, refined = 0, confident = 0;
  bool fallback = false;  // the refinement gave up or was not needed (a clean mask): the alpha is the one it was given
  bool operator==(const MatteStats&) const = default;
};

struct MatteResult {
  std::vector<uint8_t> alpha;  // w × h
  std::optional<MattePatch> patch;
  MatteStats stats;
  bool operator==(const MatteResult&) const = default;
};

// Edge refinement of `alpha` (w × h of `picture`); `face` in 0..1 of the original image.
[[nodiscard]] MatteResult refineEdges(RasterView picture, const NormRect& frame, std::vector<uint8_t> alpha,
                                      const std::optional<FaceBox>& face);

// The AI operation's matte on the picture: the guided mask bent by `strength`, refined when the
// operation asks for it and its mask is not clean (guided_mask.h); no patch when the refinement gives
// up.
[[nodiscard]] MatteResult matteOf(const AiOp& op, RasterView picture, const NormRect& frame, double strength);

}  // namespace kp
