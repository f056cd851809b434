// The colour regions of the colour tracer. Pixels are keyed (alpha below 128 is "transparent", the
// rest is their colour at `colorPrecision` bits per channel) and joined by a scanline union into
// 4-connected patches of one key. Patches then merge hierarchically, smallest first, into their most
// similar neighbour: specks under the speckle area, thread-like patches (almost no interior: the
// anti-aliased fringe between two colours) that are a blend of their neighbours or close to one, and
// patches nearly the colour of a larger neighbour (tone steps). The survivors vote for a palette of
// at most `maxColors` colours with their interior pixels, close colours snapped together in OKLab;
// each patch takes its nearest palette colour and neighbours of the same colour become one region.
// Cost: a few passes over the pixels plus work on the patch graph; memory 8 bytes per pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp {

struct PatchOptions {
  int32_t colorPrecision = 8;  // significant bits per channel, 1..8
  int32_t filterSpeckle = 4;   // patches with fewer than filterSpeckle^2 pixels are merged or dropped
  int32_t maxColors = 64;      // palette size, 1..256
};

struct PixelBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
  [[nodiscard]] int64_t area() const { return int64_t{x1 - x0 + 1} * (y1 - y0 + 1); }
};

struct ColorRegions {
  int32_t width = 0, height = 0;
  std::vector<int32_t> labels;  // per pixel: region index, or -1 (transparent or dropped)
  std::vector<Rgb8> colors;     // per region: its palette colour
  std::vector<int64_t> areas;   // per region: pixels
  std::vector<PixelBox> boxes;  // per region: bounding box
};

[[nodiscard]] ColorRegions findColorRegions(RasterView rgba, const PatchOptions& options);

}  // namespace kp
