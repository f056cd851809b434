// Pure operations on the separation document: creating it for a method and a palette, and the
// edits of the channel list. Unknown ids and invalid colours return the document unchanged.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/separation/separation_doc.h"

namespace kp {

// Defaults of the method: "cmyk" gets the four process inks and no palette; the others one channel
// per palette colour (named by the colour namer, repeated names numbered " 2", " 3"…), screened
// for "simulated".
[[nodiscard]] SeparationDoc createSeparation(SeparationMode mode, const std::vector<std::string>& palette);

// `from` disappears into `into`: its sources are appended, edits aimed at it aim at `into`, and it
// leaves the base's exclusions. Refused (unchanged) when either is locked or unknown, or they are equal.
[[nodiscard]] SeparationDoc mergeChannels(const SeparationDoc& doc, const std::string& into, const std::string& from);

// A new empty channel right after `id` with its ink settings, named "… (parte n)". Not for "cmyk".
[[nodiscard]] SeparationDoc splitChannel(const SeparationDoc& doc, const std::string& id);

[[nodiscard]] SeparationDoc recolorChannel(const SeparationDoc& doc, const std::string& id, const std::string& hex);
[[nodiscard]] SeparationDoc lockChannel(const SeparationDoc& doc, const std::string& id, bool locked);
// Swaps with the previous (delta −1) or the next (+1) channel: the print order.
[[nodiscard]] SeparationDoc moveChannel(const SeparationDoc& doc, const std::string& id, int32_t delta);

// A new palette for the same art keeping the locked channels: each locked channel keeps its source
// colours (the new colour nearest its first one is dropped), the first count − locked new colours
// make new channels after them. Not for "cmyk", nor without an old document of the same mode with a
// locked channel: then it is createSeparation. `warning` is set when count < locked channels.
struct RebuildResult {
  SeparationDoc doc;
  std::optional<std::string> warning;
};
[[nodiscard]] RebuildResult rebuildKeepingLocked(const SeparationDoc* old, SeparationMode mode,
                                                 const std::vector<std::string>& clusters, int32_t count);

// What merging `from` into `into` costs: the share-weighted mean ΔE between each of from's source
// colours and into's colour, and the total share of those sources (`shares` per palette index).
struct MergeImpact {
  double meanDeltaE = 0;
  double share = 0;
};
[[nodiscard]] MergeImpact mergeImpact(const SeparationDoc& doc, const std::string& into, const std::string& from,
                                      const std::vector<double>& shares);

// The screen angle of the channel at `index` in the cycle of new channels.
[[nodiscard]] double channelAngle(int32_t index);

}  // namespace kp
