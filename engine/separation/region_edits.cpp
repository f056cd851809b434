/*
 * Applies a document's region edits, in order, to a spot label map. Each edit floods the
 * 4-connected region carrying the label under its point, and later edits see labels already
 * changed by earlier ones. With the labels a preview recorded, each point first snaps to a nearby
 * pixel of that label, and edits whose region is not found are listed in mismatches.
 */
#include "engine/separation/region_edits.h"

#include <cstdlib>
#include <optional>

#include "engine/separation/ink_rules.h"

namespace kp {
namespace {

// Nearest pixel (Euclidean, first in scan order on ties) within `radius` whose label is `want`.
std::optional<PixelPoint> nearestWithLabel(const ByteMask& labels, PixelPoint p, uint8_t want, int32_t radius) {
  std::optional<PixelPoint> best;
  int64_t bestD = -1;
  // Scans the square of side 2·radius+1 clipped to the map, with squared distances computed in 64
  // bits; radius 0 checks only p itself.
  for (int32_t y = std::max(0, p.y - radius); y <= std::min(labels.height - 1, p.y + radius); ++y)
    for (int32_t x = std::max(0, p.x - radius); x <= std::min(labels.width - 1, p.x + radius); ++x) {
      if (labels.at(x, y) != want) continue;
      const int64_t d = int64_t{x - p.x} * (x - p.x) + int64_t{y - p.y} * (y - p.y);
      if (bestD < 0 || d < bestD) bestD = d, best = PixelPoint{x, y};
    }
  return best;
}

}  // namespace

EditOutcome applyRegionEdits(ByteMask& labels, std::vector<ByteMask>& extra, const SeparationDoc& doc,
                             std::span<const int32_t> expected, int32_t snapRadiusPx) {
  EditOutcome out;
  std::vector<uint8_t> seen;
  // One slot per channel, each left empty until an add edit needs it.
  extra.resize(doc.channels.size());
  for (size_t i = 0; i < doc.edits.size(); ++i) {
    const RegionEdit& e = doc.edits[i];
    // One entry per edit, skipped ones included, so indices match doc.edits and the vector can be
    // passed back as expected.
    out.labelsSeen.push_back(-1);
    int32_t target = -1;
    if (e.mode != EditMode::remove) {
      target = e.to ? channelIndex(doc, *e.to) : -1;
      if (target < 0) continue;  // unknown channel: the edit does nothing
    }
    PixelPoint p = pixelAt(e.x, e.y, labels.width, labels.height);
    uint8_t a = labels.at(p.x, p.y);
    if (!expected.empty()) {
      // An edit past the end of expected counts as -1.
      const int32_t want = i < expected.size() ? expected[i] : -1;
      if (want < 0) continue;  // the preview skipped it too
      if (a != want) {
        const auto snapped = nearestWithLabel(labels, p, static_cast<uint8_t>(want), snapRadiusPx);
        if (!snapped) {
          out.mismatches.push_back(static_cast<int32_t>(i));
          continue;
        }
        p = *snapped;
        a = static_cast<uint8_t>(want);
      }
    }
    // Points on no-channel pixels are skipped; a region labelled removed can still be moved or
    // removed again.
    if (a == kNoChannel) continue;
    // Set only here, so every skipped edit keeps -1.
    out.labelsSeen.back() = a;
    const auto same = [a](uint8_t v) { return v == a; };
    switch (e.mode) {
      case EditMode::remove:
        floodRegion(labels, p.x, p.y, same, [&](int32_t x, int32_t y) { labels.row(y)[x] = kRemovedLabel; }, seen);
        break;
      case EditMode::move: {
        const auto to = static_cast<uint8_t>(target);
        floodRegion(labels, p.x, p.y, same, [&](int32_t x, int32_t y) { labels.row(y)[x] = to; }, seen);
        break;
      }
      case EditMode::add: {
        ByteMask& m = extra[target];
        // Created at the label map's size on first use.
        if (m.values.empty()) m = ByteMask(labels.width, labels.height);
        // Labels stay unchanged, so the region prints in both its own channel and the target.
        floodRegion(labels, p.x, p.y, same, [&](int32_t x, int32_t y) { m.row(y)[x] = 255; }, seen);
        break;
      }
    }
  }
  return out;
}

}  // namespace kp
