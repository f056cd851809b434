// The dot screen of the "mono" and "color" modes: one dot per grid cell, sized from the tone of the
// source under it (tone curve, sharpening, big-dot side, dot-gain inverse, maximum coverage,
// alpha), then the minimum-dot rule. Cost: two pyramid samples per cell (one without sharpening).
#pragma once
#include <cstdint>

#include "engine/halftone/dot_set.h"
#include "engine/halftone/resolve.h"
#include "engine/halftone/source.h"

namespace kp {

struct DotLimits {
  // About 15 bytes per dot (19 while painting): 16 million dots, a 100 × 150 cm art at 80 lpi,
  // is about 300 MB; a 1000 cm art would need gigabytes and is refused with a message instead.
  int64_t maxDots = 16'000'000;
};

// Throws UserError when the grid would exceed the budget (before allocating anything).
void checkDotBudget(double widthCm, double heightCm, double lpi, const DotLimits& limits);

[[nodiscard]] DotSet buildDotScreen(const HalftoneSource& source, const DotScreenParams& params,
                                    const DotLimits& limits = {});

}  // namespace kp
