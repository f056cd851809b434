// The halftone plan: the resolution-independent result of a halftone. Dot plans hold dots in
// centimetres; the "black" plan holds its screened raster at analysis size; the "original" plan
// (no halftone) holds the analysis raster itself, so its print PNG is the plain print file of the
// art. A plan is immutable once built; painting, SVG, diagnostics and print rendering only read it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/halftone/black_screen.h"
#include "engine/halftone/dot_screen.h"
#include "engine/halftone/resolve.h"
#include "engine/halftone/selective.h"
#include "engine/halftone/settings.h"
#include "engine/halftone/source.h"

namespace kp {

enum class PlanKind : uint8_t { dots, black, selective, remove, original };

struct AnalysisSize {
  int32_t w = 0, h = 0;
  bool operator==(const AnalysisSize&) const = default;
};

struct HalftonePlan {
  PlanKind kind = PlanKind::dots;
  double widthCm = 0, heightCm = 0;
  double cellCm = 0;  // 0 when the plan has no dots
  int64_t dotCount = 0;
  double minDotMm = 0;
  int64_t isolatedRemoved = 0;
  std::optional<AnalysisSize> analysis;  // none for dot plans
  std::optional<PlanStats> stats;
  std::vector<int64_t> histogram;  // 64 counts, or empty

  // Dot plans.
  DotSet dots;
  DotShape shape = DotShape::circle;
  double angleDeg = 0;
  std::optional<Rgb8> ink;  // the single ink of "mono"; none when each dot has its colour

  // The raster plans ("black", "original") and the layered ones ("selective", "remove"): the raster
  // painted over the art rectangle (the solid layer of a layered plan) and its mask (0 transparent
  // or removed, 255 solid, values between screened).
  Raster raster;
  std::vector<uint8_t> map;
  // Layered plans: 255 where ink may lie (everything not removed), analysis size; the dots are cut
  // to it.
  std::vector<uint8_t> support;
};

struct PlanLimits {
  DotLimits dots;
};

// Builds the plan of `settings` for an art of widthCm × heightCm. `analysis` is the analysis
// raster for the per-pixel modes; when empty it is built from the source. `signals`, when given,
// keeps the selective difference signals of that analysis raster between builds.
[[nodiscard]] HalftonePlan buildHalftonePlan(const HalftoneSource& source, const HalftoneSettings& settings,
                                             double heightCm, RasterView analysis = {}, const PlanLimits& limits = {},
                                             SignalCache* signals = nullptr);

// A colour-coded image of the plan's mask (transition / solid), or none for dot plans.
[[nodiscard]] std::optional<Raster> planDiagnostic(const HalftonePlan& plan);

// Frees the rasters and dot arrays the plan holds; its summary fields stay.
void releasePlan(HalftonePlan& plan);

// {"kind","widthCm","heightCm","cellCm","dotCount","minDotMm","isolatedRemoved","analysis":{w,h}|null,
//  "stats":{…}|null,"histogram":[64 counts]|null}
[[nodiscard]] std::string planSummaryJson(const HalftonePlan& plan);

[[nodiscard]] const char* planKindName(PlanKind kind);

}  // namespace kp
