// Reduction of a decoded image to a working size, and its pyramid of halvings.
// Halving while floor(half) still covers the target keeps every step an exact 2:1 area average;
// one last area resample reaches the target. All arithmetic is integer and premultiplied (transparent
// pixels weigh nothing, so their colour never bleeds into edges), so native and wasm agree to the bit.
// Never enlarges: a raster already within the limit comes back unchanged.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

inline constexpr int32_t kWorkingSide = 2048;  // longer side of the studio's working image, pixels
inline constexpr int32_t kMaxLevels = 12;      // the working raster plus at most 11 halvings

struct PixelSize {
  int32_t width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// max(1, round(W·s)) × max(1, round(H·s)) with s = min(1, maxSide ÷ max(W, H)); exact (integer) rounding.
[[nodiscard]] PixelSize fitSize(int32_t width, int32_t height, int32_t maxSide);

// The image reduced so that its longer side is at most maxSide (maxSide >= 1); RGBA, unpremultiplied.
[[nodiscard]] Raster reduceToFit(RasterView src, int32_t maxSide);
[[nodiscard]] inline Raster reduceToWorkingSize(RasterView src) { return reduceToFit(src, kWorkingSide); }

// The sizes of the pyramid of a working raster of w × h: itself, then floor(half) of each side until a
// side is 2 or less (that level included), at most kMaxLevels levels.
[[nodiscard]] std::vector<PixelSize> levelSizes(int32_t width, int32_t height);

// The pyramid itself: levels[0] is a copy of `working`, each next level the area-halved previous one.
[[nodiscard]] std::vector<Raster> buildLevels(RasterView working);
// The same, taking `level0` over as the first level instead of copying it.
[[nodiscard]] std::vector<Raster> buildLevels(Raster level0);

}  // namespace kp
