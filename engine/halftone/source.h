// The halftone's view of an artwork: the source pyramid (the working image, optionally with its
// uniform border background removed, then exact area halvings) and the analysis raster (level 0
// reduced by area averaging to at most 1600 px on its long side) on which per-pixel modes work.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/border_flood.h"

namespace kp {

struct SourceOptions {
  bool removeBackground = false;
  double tolerance = 18;  // percent
};

struct HalftoneSource {
  int32_t width = 0, height = 0;
  std::vector<Raster> levels;  // levels[0] = the working image; each next one halved; at most 12
  BorderRemoval background;    // what the optional background removal did
};

// A copy of `image` with the options' background removal run on it (what it did in `removal`).
[[nodiscard]] Raster prepareSourceImage(RasterView image, const SourceOptions& options, BorderRemoval* removal = nullptr);

// `image` is the working image (RGBA, straight alpha).
[[nodiscard]] HalftoneSource buildHalftoneSource(RasterView image, const SourceOptions& options);

inline constexpr int32_t kAnalysisLongSide = 1600;

// Level 0 reduced so that its long side is at most `longSide` (never enlarged).
[[nodiscard]] Raster buildAnalysisRaster(const HalftoneSource& source, int32_t longSide = kAnalysisLongSide);

}  // namespace kp
