/*
 * Builds a HalftonePlan from a source and settings by dispatching on the processing mode to one of
 * four builders, and reads finished plans back out as a diagnostic image, a JSON summary or a
 * freed shell. Dot modes fill the dot set and its summary fields. Black, original and layered
 * modes first obtain an analysis raster (the caller's, or one built on demand) and then move the
 * screen's raster, mask and statistics into the plan. The mask stored in `map` is what
 * planDiagnostic colours by its value.
 */
#include "engine/halftone/plan.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/json.h"

namespace kp {
namespace {

// Dot modes need no analysis raster, because the dot screen reads the source directly. cellCm and
// minDotMm stay 0 when no dot survives. minDotMm is the smallest dot size in cm times 10: a
// smallest size of 0.015 cm gives 0.15 mm.
HalftonePlan dotPlan(const HalftoneSource& source, const DotScreenParams& p, const PlanLimits& limits) {
  HalftonePlan plan;
  plan.kind = PlanKind::dots;
  plan.widthCm = p.widthCm;
  plan.heightCm = p.heightCm;
  plan.dots = buildDotScreen(source, p, limits.dots);
  plan.dotCount = plan.dots.count();
  plan.cellCm = plan.dotCount > 0 ? plan.dots.cellCm : 0;
  // The guard matters because min_element on an empty range returns end, which must not be
  // dereferenced.
  if (plan.dotCount > 0) plan.minDotMm = *std::min_element(plan.dots.size.begin(), plan.dots.size.end()) * 10.0;
  plan.shape = p.shape;
  plan.angleDeg = p.angleDeg;
  plan.ink = p.inkColor;
  return plan;
}

// The caller's analysis raster, or (when it is empty) one built from the source into `built`.
RasterView analysisOf(const HalftoneSource& source, RasterView analysis, Raster& built) {
  if (analysis.width > 0) return analysis;
  // The returned view points into `built`, so each caller declares its own Raster before the call
  // and keeps it alive while the view is read.
  built = buildAnalysisRaster(source);
  return built.view();
}

// The black screen receives the analysis raster. minDotMm is copied from the parameters rather
// than measured, since this plan holds no dot set.
HalftonePlan blackPlan(const HalftoneSource& source, const BlackOnlyParams& p, RasterView given) {
  Raster built;
  const RasterView analysis = analysisOf(source, given, built);
  BlackScreen screen = buildBlackScreen(analysis, p);
  HalftonePlan plan;
  plan.kind = PlanKind::black;
  plan.widthCm = p.widthCm;
  plan.heightCm = p.heightCm;
  plan.cellCm = screen.cellCm;
  plan.minDotMm = p.minDotMm;
  plan.analysis = AnalysisSize{analysis.width, analysis.height};
  plan.stats = screen.stats;
  plan.raster = std::move(screen.rgba);
  plan.map = std::move(screen.map);
  return plan;
}

// No halftone: the art itself, every visible pixel solid. Fully transparent pixels are cleared to
// (0,0,0,0) so that smoothing at print scale never picks up their leftover colour.
HalftonePlan originalPlan(const HalftoneSource& source, double widthCm, double heightCm, RasterView given) {
  Raster built;
  const RasterView analysis = analysisOf(source, given, built);
  HalftonePlan plan;
  plan.kind = PlanKind::original;
  plan.widthCm = widthCm;
  plan.heightCm = heightCm;
  plan.analysis = AnalysisSize{analysis.width, analysis.height};
  // Pixels with alpha 0 are skipped below, so they keep the value of the freshly constructed
  // raster and the zero-filled map. Only visible pixels are copied and marked 255.
  plan.raster = Raster(analysis.width, analysis.height);
  plan.map.assign(static_cast<size_t>(int64_t{analysis.width} * analysis.height), 0);
  PlanStats stats;
  for (int32_t y = 0; y < analysis.height; ++y) {
    const uint8_t* from = analysis.row(y);
    uint8_t* to = plan.raster.row(y);
    uint8_t* m = plan.map.data() + int64_t{y} * analysis.width;
    for (int32_t x = 0; x < analysis.width; ++x) {
      if (from[4 * x + 3] == 0) continue;
      std::copy_n(from + 4 * x, 4, to + 4 * x);
      m[x] = 255;
      ++stats.pixels;
    }
  }
  // Every counted pixel is solid: nothing is removed or screened, so removed and transition stay
  // 0. The test's summary shows pixels = solid = 119.
  stats.solid = stats.pixels;
  plan.stats = stats;
  return plan;
}

HalftonePlan layeredPlan(const HalftoneSource& source, const SelectiveParams& p, RasterView given,
                         const PlanLimits& limits, SignalCache* signals) {
  Raster built;
  const RasterView analysis = analysisOf(source, given, built);
  SelectiveLayers layers = buildSelectiveLayers(analysis, p, signals, limits.dots);
  HalftonePlan plan;
  // Selective and remove share this builder, and only the recorded kind differs, taken from the
  // mode selectiveParams resolved.
  plan.kind = p.mode == SelectiveMode::remove ? PlanKind::remove : PlanKind::selective;
  plan.widthCm = p.widthCm;
  plan.heightCm = p.heightCm;
  plan.analysis = AnalysisSize{analysis.width, analysis.height};
  plan.stats = layers.stats;
  plan.histogram = std::move(layers.histogram);
  plan.raster = std::move(layers.solid);
  plan.map = std::move(layers.mask);
  // Removed pixels of the art read 1 (still "removed") so the diagnostic tells them from transparency.
  for (int32_t y = 0; y < analysis.height; ++y)
    for (int32_t x = 0; x < analysis.width; ++x) {
      uint8_t& m = plan.map[int64_t{y} * analysis.width + x];
      // Only mask zeros over visible art are raised to 1. Zeros over transparent art stay 0, and
      // any nonzero value is left alone.
      if (m == 0 && analysis.pixel(x, y)[3] > 0) m = 1;
    }
  plan.support = std::move(layers.support);
  plan.dots = std::move(layers.dots);
  plan.dotCount = plan.dots.count();
  // Same guard as in dotPlan: with no dots, cellCm is 0 and minDotMm is not measured.
  plan.cellCm = plan.dotCount > 0 ? plan.dots.cellCm : 0;
  if (plan.dotCount > 0) plan.minDotMm = *std::min_element(plan.dots.size.begin(), plan.dots.size.end()) * 10.0;
  plan.isolatedRemoved = layers.isolatedRemoved;
  plan.shape = p.shape;
  plan.angleDeg = p.angleDeg;
  return plan;
}

}  // namespace

HalftonePlan buildHalftonePlan(const HalftoneSource& source, const HalftoneSettings& s, double heightCm,
                               RasterView analysis, const PlanLimits& limits, SignalCache* signals) {
  // The negated comparison also rejects NaN, which fails every comparison. The upper bound is 1e4
  // cm, and the width is not checked here.
  if (!(heightCm > 0) || heightCm > 1e4) throw UserError("Altura da arte inválida.");
  switch (s.processing) {
    case Processing::mono:
    case Processing::color: return dotPlan(source, dotScreenParams(s, heightCm), limits);
    case Processing::black: return blackPlan(source, blackOnlyParams(s, heightCm), analysis);
    case Processing::original: return originalPlan(source, s.widthCm, heightCm, analysis);
    case Processing::selective:
    case Processing::remove: break;
  }
  // Selective and remove break out of the switch and reach this call, as does any value the switch
  // does not name.
  return layeredPlan(source, selectiveParams(s, heightCm), analysis, limits, signals);
}

std::optional<Raster> planDiagnostic(const HalftonePlan& plan) {
  // Dot plans have no mask. An empty map, for example after releasePlan, also yields none.
  if (plan.kind == PlanKind::dots || plan.map.empty()) return std::nullopt;
  const int32_t w = plan.raster.width, h = plan.raster.height;
  Raster out(w, h);
  for (int64_t i = 0; i < int64_t{w} * h; ++i) {
    const uint8_t m = plan.map[i];
    // Mask 0 leaves the output pixel as constructed. Otherwise m ≤ 1 takes the removed colour, m ≥
    // 250 the solid one and anything between the transition one. So 128 gives (250,176,5) and 255
    // gives (34,168,109), as the original-plan test expects.
    if (m == 0) continue;
    uint8_t* p = out.pixels.data() + 4 * i;
    // Removed red, transition (screened) amber, solid green.
    const uint8_t c[3] = {uint8_t(m <= 1 ? 229 : m >= 250 ? 34 : 250), uint8_t(m <= 1 ? 25 : m >= 250 ? 168 : 176),
                          uint8_t(m <= 1 ? 94 : m >= 250 ? 109 : 5)};
    p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
  }
  return out;
}

void releasePlan(HalftonePlan& plan) {
  plan.dots = DotSet{};
  plan.raster = Raster{};
  // Swapping with an empty vector releases the storage, whereas clear() would keep the capacity.
  std::vector<uint8_t>().swap(plan.map);
  std::vector<uint8_t>().swap(plan.support);
  std::vector<int64_t>().swap(plan.histogram);
}

const char* planKindName(PlanKind kind) {
  switch (kind) {
    case PlanKind::dots: return "dots";
    case PlanKind::black: return "black";
    case PlanKind::selective: return "selective";
    case PlanKind::remove: return "remove";
    case PlanKind::original: return "original";
  }
  // Reached only for a value outside the enumerators, which then reads as dots.
  return "dots";
}

std::string planSummaryJson(const HalftonePlan& plan) {
  std::string out = "{\"kind\":";
  appendJsonString(out, planKindName(plan.kind));
  // Every field after kind is prefixed with a comma, so the order of the num calls is the order of
  // the keys in the JSON.
  auto num = [&](const char* k, double v) {
    out += ",\"";
    out += k;
    out += "\":";
    appendJsonNumber(out, v);
  };
  num("widthCm", plan.widthCm);
  num("heightCm", plan.heightCm);
  num("cellCm", plan.cellCm);
  num("dotCount", double(plan.dotCount));
  num("minDotMm", plan.minDotMm);
  num("isolatedRemoved", double(plan.isolatedRemoved));
  out += ",\"analysis\":";
  if (plan.analysis) out += "{\"w\":" + std::to_string(plan.analysis->w) + ",\"h\":" + std::to_string(plan.analysis->h) + "}";
  else out += "null";
  out += ",\"stats\":";
  if (plan.stats) {
    const PlanStats& s = *plan.stats;
    out += "{\"pixels\":" + std::to_string(s.pixels) + ",\"removed\":" + std::to_string(s.removed) +
           ",\"transition\":" + std::to_string(s.transition) + ",\"solid\":" + std::to_string(s.solid) +
           ",\"edges\":" + std::to_string(s.edges) + "}";
  } else {
    out += "null";
  }
  out += ",\"histogram\":";
  if (plan.histogram.empty()) {
    out += "null";
  } else {
    // sep starts as '[' so the first count opens the array; counts 3, 0, 7 give [3,0,7].
    char sep = '[';
    for (int64_t c : plan.histogram) {
      out.push_back(sep);
      out += std::to_string(c);
      sep = ',';
    }
    out.push_back(']');
  }
  out.push_back('}');
  return out;
}

}  // namespace kp
