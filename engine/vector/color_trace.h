// The program's colour tracer (the engine pipeline of illustrations, detailed art and photographs):
// the working pixels become filled paths of at most `maxColors` colours. Colour regions come from
// color_patches.h; each region's mask is blurred a little (so neighbouring outlines follow the same
// sub-pixel line) and traced and fitted by the contour tracer (corners where the outline turns by at
// least `cornerThreshold`, cubic curves elsewhere, runs of curves refitted within the simplify
// tolerance). The text is the tracer SVG the output normaliser reads: a root of the working size and
// one `path` per outline with a `translate` to its place.
//
// Layering. "stacked" draws regions largest box first, each with its inner holes filled and running
// one pixel under the regions drawn after it, the first one under the whole art, so no gap ever opens
// between two colours; holes that reach transparency stay open. "cutout" draws each region exactly, holes and all, without overlap.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/raster.h"

namespace kp {

enum class Layering { stacked, cutout };

struct ColorTraceOptions {
  int32_t colorPrecision = 8;   // significant bits per channel, 1..8
  int32_t filterSpeckle = 4;    // side in working pixels of the smallest region kept
  double cornerThreshold = 60;  // degrees
  int32_t maxColors = 64;       // 1..256
  Layering layering = Layering::stacked;
  double simplify = 0;          // extra fitting tolerance, working pixels (0: the tightest fit)
};

// `rgba` is the working image; pixels with alpha below 128 are transparent.
[[nodiscard]] std::string colorTraceToSvg(RasterView rgba, const ColorTraceOptions& options);

}  // namespace kp
