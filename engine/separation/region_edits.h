// Region edits of the "spot" method on a label map (a channel index per pixel, 255 no channel,
// 254 removed): each edit takes the 4-connected region of equal labels under its point and moves
// it to another channel, adds it to another channel's extra mask (printed in both) or removes it.
// At film resolution the point of an edit may land on a neighbouring region (rounding of a larger
// grid): given the labels the preview saw, the point snaps to the nearest pixel that carries the
// same label within `snapRadiusPx`, and an edit that finds none is skipped and reported, so a film
// never silently differs from the preview.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/separation/byte_mask.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct EditOutcome {
  std::vector<int32_t> labelsSeen;  // per edit: the label of the region it took, or -1 when skipped
  std::vector<int32_t> mismatches;  // edits whose preview region was not found at this resolution
};

// `extra` holds one mask per channel, empty until an "add" edit needs it. `expected` is empty
// (preview: no snapping) or the preview's `labelsSeen`.
[[nodiscard]] EditOutcome applyRegionEdits(ByteMask& labels, std::vector<ByteMask>& extra, const SeparationDoc& doc,
                                           std::span<const int32_t> expected = {}, int32_t snapRadiusPx = 0);

}  // namespace kp
