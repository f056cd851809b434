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
  // About 15 bytes per dot while building and painting; 8 million dots is 120 MB.
  int64_t maxDots = 8'000'000;
};

// Throws UserError when the grid would exceed the budget (before allocating anything).
void checkDotBudget(double widthCm, double heightCm, double lpi, const DotLimits& limits);

[[nodiscard]] DotSet buildDotScreen(const HalftoneSource& source, const DotScreenParams& params,
                                    const DotLimits& limits = {});

}  // namespace kp
