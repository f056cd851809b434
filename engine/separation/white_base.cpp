/*
 * Builds the white underbase in two stages. accumulateBase folds each non-excluded channel's mask
 * into a raw mask by per-pixel maximum. finishWhiteBase then clears the regions at the removed
 * points, chokes the result, and only after that scales it by coverage.
 */
#include "engine/separation/white_base.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

bool excluded(const SeparationDoc& doc, int32_t ch) {
  const auto& ex = doc.white.exclude;
  return std::find(ex.begin(), ex.end(), doc.channels[ch].id) != ex.end();
}

// Coverage of one or more leaves the mask as it is; below that each value is scaled and rounded
// half up, so 200 at 0.4 gives 80, and a negative coverage empties the mask.
void scaleInPlace(ByteMask& m, double coverage) {
  if (coverage >= 1) return;
  const double k = std::max(0.0, coverage);
  for (uint8_t& v : m.values) v = static_cast<uint8_t>(std::floor(v * k + 0.5));
}

// Regions of `raw` (>= 128) of which nothing >= 128 is left in `choked`.
int32_t countVanished(ByteMask raw, const ByteMask& choked) {
  // `raw` is a copy, so zeroing each region as it is flooded marks it done without touching the
  // caller's mask; each region is counted once.
  int32_t count = 0;
  std::vector<uint8_t> seen;
  for (int32_t y = 0; y < raw.height; ++y)
    for (int32_t x = 0; x < raw.width; ++x) {
      if (raw.at(x, y) < 128) continue;
      bool survives = false;
      floodRegion(raw, x, y, [](uint8_t v) { return v >= 128; },
                  [&](int32_t px, int32_t py) {
                    survives = survives || choked.at(px, py) >= 128;
                    raw.row(py)[px] = 0;
                  },
                  seen);
      if (!survives) ++count;
    }
  return count;
}

}  // namespace

void accumulateBase(ByteMask& raw, const ByteMask& mask, const SeparationDoc& doc, int32_t ch) {
  if (excluded(doc, ch)) return;
  for (size_t i = 0; i < raw.values.size(); ++i) raw.values[i] = std::max(raw.values[i], mask.values[i]);
}

WhiteBaseResult finishWhiteBase(ByteMask raw, const WhiteBase& s, double chokePx, bool keepRawAndCount) {
  std::vector<uint8_t> seen;
  for (const RelativePoint& p : s.removed) {
    const PixelPoint q = pixelAt(p.x, p.y, raw.width, raw.height);
    floodRegion(raw, q.x, q.y, [](uint8_t v) { return v >= 128; }, [&](int32_t x, int32_t y) { raw.row(y)[x] = 0; },
                seen);
  }
  WhiteBaseResult out;
  out.base = raw;
  chokeInPlace(out.base, chokePx);
  if (keepRawAndCount) {
    // Counted on the unscaled raw and choked masks, so the 128 threshold still matches
    // full-strength ink.
    out.vanished = countVanished(raw, out.base);
    out.raw = std::move(raw);
    scaleInPlace(out.raw, s.coverage);
  }
  scaleInPlace(out.base, s.coverage);
  out.empty = std::all_of(out.base.values.begin(), out.base.values.end(), [](uint8_t v) { return v == 0; });
  return out;
}

}  // namespace kp
