// Separating the working raster (long side at most 1200 px) into channel masks for the preview:
// the method's per-pixel rule, the region edits ("spot"), the trap of each channel and the white
// base. Films re-run the same pieces at film resolution (film_masks.h).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/raster.h"
#include "engine/separation/byte_mask.h"
#include "engine/separation/ink_rules.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct SeparationResult {
  int32_t w = 0, h = 0;
  std::vector<ByteMask> masks;      // per channel, in print order
  std::optional<ByteMask> base;     // choked white base
  std::optional<ByteMask> baseRaw;  // before the choke
  int32_t baseVanished = 0;
  bool baseEmpty = false;           // the base is enabled but prints nothing
  std::vector<double> coverage;     // per channel, 0..1
  std::vector<int32_t> editLabels;  // per edit, the label of the region it took (-1 skipped)
  ByteMask labels;                  // "spot": channel per pixel after the edits (255 none, 254 removed)
};

[[nodiscard]] SeparationResult separate(RasterView raster, const SeparationDoc& doc, double mmPerPx);

// The mask of channel `ch` from a spot label map: the pixel's alpha where its label is the channel
// or its extra mask is set. `alpha` holds one byte per pixel like the labels.
[[nodiscard]] ByteMask spotChannelMask(const ByteMask& labels, const ByteMask& alpha, const std::vector<ByteMask>& extra,
                                       int32_t ch);
// The same into `out` (resized when its size differs), so a caller making many masks reuses one buffer.
void spotChannelMaskInto(const ByteMask& labels, const ByteMask& alpha, const std::vector<ByteMask>& extra, int32_t ch,
                         ByteMask& out);

// Mean of the mask over the pixels with alpha > 0, divided by 255 (0 with no such pixel).
[[nodiscard]] double channelCoverage(const ByteMask& mask, const ByteMask& alpha);

}  // namespace kp
