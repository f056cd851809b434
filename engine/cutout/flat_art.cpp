/*
 * Decides from a thumbnail whether a picture is flat artwork and, if so, builds the connected
 * colour removal that cuts it. isFlatArt counts opaque colours in coarse bins. flatCut then needs
 * a confident border colour with at least 4 seeds, runs colourKeepMask with fixed softness and
 * cleanup, checks the removed share, and finally rejects cuts whose boundary lies mostly among
 * colours close to the background.
 */
#include "engine/cutout/flat_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/cutout/border_colour.h"
#include "engine/cutout/colour_keep.h"
#include "engine/cutout/oklab_distance.h"
#include "engine/imaging/reduce.h"

namespace kp {

Raster flatArtThumbnail(RasterView picture) { return reduceToFit(picture, kThumbnailSide); }

bool isFlatArt(RasterView t) {
  // 32768 bins: the top 5 bits of each of R, G and B.
  std::vector<int64_t> bins(1 << 15, 0);
  int64_t considered = 0;
  for (int32_t y = 0; y < t.height; ++y)
    for (int32_t x = 0; x < t.width; ++x) {
      const uint8_t* p = t.pixel(x, y);
      if (p[3] < 128) continue;
      ++considered, ++bins[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3];
    }
  // Pictures where fewer than half the pixels reach alpha 128 are not taken as flat; this also
  // covers an empty thumbnail.
  if (2 * considered < int64_t{t.width} * t.height || considered == 0) return false;
  std::sort(bins.begin(), bins.end(), std::greater<>());
  // A bin counts as one of the colours when it holds at least 0.1 % of the counted pixels, e.g. 66
  // of 65536.
  const auto significant = std::count_if(bins.begin(), bins.end(), [&](int64_t n) { return n >= 0.001 * considered; });
  int64_t top = 0;
  for (int i = 0; i < 12; ++i) top += bins[i];
  // At most 16 such colours, and the 12 largest bins together cover at least 97 % of the pixels.
  return significant <= 16 && top >= 0.97 * considered;
}

std::optional<FlatCut> flatCut(RasterView t) {
  if (!isFlatArt(t)) return std::nullopt;
  const auto border = detectBorderColour(t);
  if (!border || border->confidence < 0.97 || border->seeds.size() < 4) return std::nullopt;
  ColourOp op;
  op.colour = border->colour;
  op.seed = border->seeds.front();
  op.seeds = border->seeds;
  op.tolerance = border->tolerance;
  op.softness = 15;
  op.cleanup = 40;
  op.mode = ColourMode::connected;
  const std::vector<uint8_t> keep = colourKeepMask({t, {}, {}}, op);
  const int32_t w = t.width, h = t.height;
  const auto removed = std::count_if(keep.begin(), keep.end(), [](uint8_t v) { return v < 128; });
  // The share of all thumbnail pixels the cut would remove.
  const double share = static_cast<double>(removed) / static_cast<double>(keep.size());
  if (share < 0.05 || share > 0.97) return std::nullopt;

  OklabDistance fromBackground(*op.colour);
  auto k = [&](int32_t x, int32_t y) { return keep[int64_t{y} * w + x]; };
  auto farFromBackground = [&](int32_t x, int32_t y) {
    const uint8_t* p = t.pixel(x, y);
    const uint8_t opaque[4] = {p[0], p[1], p[2], 255};  // the test looks at colours, not at alpha
    return fromBackground(opaque) > 0.12;
  };
  int64_t boundary = 0, soft = 0;
  for (int32_t y = 1; y + 1 < h; ++y)
    for (int32_t x = 1; x + 1 < w; ++x) {
      // A boundary pixel is clearly kept (200 or more) and has at least one 4-neighbour below 128.
      // The loops leave out the outermost rows and columns, so every neighbour exists.
      if (k(x, y) < 200 || (k(x - 1, y) >= 128 && k(x + 1, y) >= 128 && k(x, y - 1) >= 128 && k(x, y + 1) >= 128)) continue;
      ++boundary;
      // The pixel counts as soft when none of the four pixels two steps away is more than 0.12
      // from the background colour, so a ramp wider than two pixels shows up here.
      const bool anyFar = (x >= 2 && farFromBackground(x - 2, y)) || (x + 2 < w && farFromBackground(x + 2, y)) ||
                          (y >= 2 && farFromBackground(x, y - 2)) || (y + 2 < h && farFromBackground(x, y + 2));
      soft += !anyFar;
    }
  // With 400 boundary pixels, 33 soft ones already reject the cut.
  if (boundary == 0 || soft > 0.08 * boundary) return std::nullopt;
  return FlatCut{op, share};
}

}  // namespace kp
