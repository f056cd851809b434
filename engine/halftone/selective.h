// The selective halftone ("selective", and the hard cut "remove"): how far each pixel is from the
// fabric colour (the difference signal), the mask made from it (levels, reach, detail protection,
// noise clean-up), the layers (solid ink, support, and the colour and coverage of the transition)
// and the dots that screen the transition toward the fabric, their ink lifted toward a lightness
// that shows on the fabric. Everything per pixel runs on the analysis raster.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/halftone/black_screen.h"
#include "engine/halftone/dot_screen.h"
#include "engine/halftone/dot_set.h"
#include "engine/halftone/resolve.h"

namespace kp {

// Difference signals of one analysis raster, kept per removal colour, method and protection so
// that moving the level sliders never recomputes OKLab distances; a raster with other pixels
// starts the cache afresh. At most four are kept. Beside
// them, the working buffers of the builds on that raster, reused from one build to the next.
struct SignalCache {
  struct Entry {
    std::string key;
    std::vector<float> signal;
    std::vector<uint8_t> steps;        // round(signal × 255): the levels table's index
    std::vector<int64_t> histogram;    // 64 counts of the signal over the visible pixels
    int64_t visible = 0;
  };
  struct Scratch {
    std::vector<float> mask;
    std::vector<float> lift;  // what the reach raises each pixel to; -1 where it starts
    int32_t liftWidth = 0;    // and the width and reach (px) it was made for
    double liftReachPx = 0;
    std::vector<uint8_t> seen, cover;
    Raster colour;
  };
  uint64_t source = 0;  // fingerprint of the raster the entries were made from
  std::vector<Entry> entries;
  Scratch scratch;
};

// 0 (the fabric colour itself) to 1, per pixel; 0 for transparent pixels.
[[nodiscard]] std::vector<float> differenceSignal(RasterView analysis, Rgb8 removeColor, RemovalMethod method,
                                                  ProtectionStrength protection);
[[nodiscard]] const std::vector<float>& cachedDifferenceSignal(SignalCache& cache, RasterView analysis, Rgb8 removeColor,
                                                               RemovalMethod method, ProtectionStrength protection);
[[nodiscard]] const SignalCache::Entry& cachedSignalEntry(SignalCache& cache, RasterView analysis, Rgb8 removeColor,
                                                         RemovalMethod method, ProtectionStrength protection);

// The mask of the levels: 0 for v at or below black, 1 at or above white, u^(1/γ) between.
[[nodiscard]] std::vector<float> levelsTable(const MaskLevels& levels);

struct SelectiveLayers {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> mask;       // ≤ 1 removed, ≥ 250 solid, between transition
  PlanStats stats;
  std::vector<int64_t> histogram;  // 64 counts of the signal
  Raster solid;                    // the art where it stays solid ink
  std::vector<uint8_t> support;    // 255 wherever the mask is above 1
  DotSet dots;                     // with colour and coverage; empty for "remove"
  int64_t isolatedRemoved = 0;
};

[[nodiscard]] SelectiveLayers buildSelectiveLayers(RasterView analysis, const SelectiveParams& params,
                                                   SignalCache* cache = nullptr, const DotLimits& limits = {});

// Ink lift: the colour moved toward OKLab lightness `target` by `lift` (only when it lies on the
// other side), chroma scaled with the lightness and pulled back into sRGB; the hue is kept.
[[nodiscard]] Rgb8 liftInk(Rgb8 c, double lift, double target, bool lighten);

}  // namespace kp
