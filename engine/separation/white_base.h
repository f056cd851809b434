// The white underbase for dark fabric: the largest ink over the channels it goes under, with the
// removed regions cleared, choked inside the art, and only then scaled by its coverage. Scaling
// last keeps a light base (coverage below one half) from reading as "no ink" to the flood fill and
// the choke, which would otherwise erase it whole.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/separation/byte_mask.h"
#include "engine/separation/separation_doc.h"

namespace kp {

// Adds channel `ch`'s mask into the raw base when the base goes under it (max of values).
void accumulateBase(ByteMask& raw, const ByteMask& channelMask, const SeparationDoc& doc, int32_t ch);

struct WhiteBaseResult {
  ByteMask base;          // choked, coverage applied
  ByteMask raw;           // before the choke, coverage applied (empty unless asked)
  int32_t vanished = 0;   // regions of the raw base (>= 128) the choke erased (counted only when asked)
  bool empty = false;     // nothing of the base prints
};

// Finishes a raw base (the unscaled maximum): removed regions, choke of `chokePx`, coverage.
[[nodiscard]] WhiteBaseResult finishWhiteBase(ByteMask raw, const WhiteBase& settings, double chokePx,
                                              bool keepRawAndCount);

}  // namespace kp
