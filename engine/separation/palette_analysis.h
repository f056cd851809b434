// The palette of an artwork for spot separation: its dominant flat colours, found on 32,768 colour
// bins of the interior pixels (anti-aliased edges and noise left out), grouped within ΔE 16; then
// brought to the wanted number of inks by merging the closest clusters (reporting very different
// colours that get absorbed) or, when more inks are wanted than clusters exist, by k-means in Lab on
// at most about 40,000 samples (seeded, so the same image always gives the same palette).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/separation/cie_lab.h"

namespace kp {

struct PaletteCluster {
  std::string hex;  // "#rrggbb"
  Lab lab;
  double share = 0;  // 0..1
};

struct PaletteAnalysis {
  std::vector<PaletteCluster> clusters;  // at most 12, largest first
  int32_t suggested = 0;
  double edgePercent = 0, smallPercent = 0;
  bool gradient = false;
  std::string explanation;
};

struct PaletteResult {
  PaletteAnalysis automatic;
  int32_t want = 0;
  std::vector<PaletteCluster> clusters;
  std::optional<std::string> warning;  // colours absorbed by very different ones
};

[[nodiscard]] PaletteAnalysis analysePaletteAuto(RasterView raster);

// None when the raster has no visible pixel (alpha >= 128). `want` <= 0: the suggestion.
[[nodiscard]] std::optional<PaletteResult> analysePalette(RasterView raster, int32_t want);

// {"auto":{...},"want":n,"clusters":[{"hex","lab":[L,a,b],"share"}],"warning":text|null}
[[nodiscard]] std::string paletteResultJson(const PaletteResult& r);

}  // namespace kp
