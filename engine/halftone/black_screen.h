// The "black" mode: only the black of the art (and tones near it, by an OKLab distance in which
// chroma counts three times) becomes a screen, by lowering alpha between the dots; every colour
// stays as it is. Works on the analysis raster; the result is a raster, not vector dots.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"
#include "engine/halftone/resolve.h"

namespace kp {

struct PlanStats {
  int64_t pixels = 0, removed = 0, transition = 0, solid = 0, edges = 0;
  bool operator==(const PlanStats&) const = default;
};

struct BlackScreen {
  Raster rgba;               // the screened art, analysis size
  std::vector<uint8_t> map;  // 128 where the pixel counts as black, 255 other visible pixels, 0 transparent
  PlanStats stats;
  double cellCm = 0;
};

[[nodiscard]] BlackScreen buildBlackScreen(RasterView analysis, const BlackOnlyParams& params);

}  // namespace kp
