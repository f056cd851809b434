// Splitting a "spot" channel by one of its regions: the preview shows the 4-connected region of
// the channel's label under a point of the preview separation, with its size; confirming adds an
// empty channel after it ("… (parte)") and an edit that moves the region there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct RegionSplitPreview {
  std::optional<std::string> reason;  // why no region can be split there
  ByteMask region;                    // 255 inside the region
  int64_t pixels = 0;
  double share = 0;                   // of the channel's pixels
};

[[nodiscard]] RegionSplitPreview previewRegionSplit(const SeparationDoc& doc, const SeparationResult& preview,
                                                    const std::string& channelId, double x, double y);

// The channel split (splitChannel) and the edit {x, y, "move", new channel}; unchanged for an unknown id.
[[nodiscard]] SeparationDoc confirmRegionSplit(const SeparationDoc& doc, const std::string& channelId, double x, double y);

}  // namespace kp
