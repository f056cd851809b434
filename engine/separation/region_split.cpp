/*
 * Previews and confirms splitting one spot channel by a clicked region. previewRegionSplit floods
 * a copy of the preview labels from the point and reports the region's pixels and their share of
 * the channel. confirmRegionSplit leaves the channel split to splitChannel and appends a move edit
 * that sends the region at the same point to the new channel.
 */
#include "engine/separation/region_split.h"

#include <algorithm>

#include "engine/separation/separation_ops.h"

namespace kp {

RegionSplitPreview previewRegionSplit(const SeparationDoc& doc, const SeparationResult& preview,
                                      const std::string& channelId, double x, double y) {
  RegionSplitPreview out;
  if (doc.mode != SeparationMode::spot || preview.labels.values.empty()) {
    out.reason = "Dividir uma região vale para o modo de cores chapadas.";
    return out;
  }
  const int32_t ch = channelIndex(doc, channelId);
  const ByteMask& labels = preview.labels;
  const PixelPoint p = pixelAt(x, y, labels.width, labels.height);
  if (ch < 0 || labels.at(p.x, p.y) != ch) {
    out.reason = "Clique numa região de “" + (ch < 0 ? std::string() : doc.channels[ch].name) + "”.";
    return out;
  }
  out.region = ByteMask(labels.width, labels.height);
  // The flood gets a copy, so preview.labels stays as it was whatever floodRegion does to its map.
  ByteMask scratch = labels;
  std::vector<uint8_t> seen;
  const auto label = static_cast<uint8_t>(ch);
  floodRegion(scratch, p.x, p.y, [label](uint8_t v) { return v == label; },
              [&](int32_t rx, int32_t ry) { out.region.row(ry)[rx] = 255, ++out.pixels; }, seen);
  const auto total = std::count(labels.values.begin(), labels.values.end(), label);
  // 1,200 region pixels out of 4,800 channel pixels gives 0.25.
  out.share = total > 0 ? double(out.pixels) / total : 0;
  return out;
}

SeparationDoc confirmRegionSplit(const SeparationDoc& doc, const std::string& channelId, double x, double y) {
  const int32_t ch = channelIndex(doc, channelId);
  // A full edit list also returns the document unchanged, so the split never happens without its
  // move edit.
  if (ch < 0 || doc.mode != SeparationMode::spot || doc.edits.size() >= kMaxEdits) return doc;
  SeparationDoc out = splitChannel(doc, channelId);
  // When splitChannel added no channel, the original is returned.
  if (out.channels.size() == doc.channels.size()) return doc;
  // Takes the new channel at ch + 1, directly after the split one.
  out.edits.push_back({x, y, EditMode::move, out.channels[ch + 1].id});
  return out;
}

}  // namespace kp
