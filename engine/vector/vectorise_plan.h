// The vectorise settings (what the user chose) and the vectorise plan built from them and the image
// analysis: which pipeline runs, at which working size, with which tracer parameters, and the notes
// shown under the run button. The studio and `kolmipro vetorizar` build the plan here, so the same
// file and settings give the same SVG in both.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/imaging/analysis.h"
#include "engine/vector/color_trace.h"
#include "engine/vector/contour_fit.h"

namespace kp {

// Overrides of the preset; each absent member means "the preset's value".
struct VectoriseAdvanced {
  std::optional<int32_t> maxColors;   // 1..256
  std::optional<double> speckle;      // 1..30 source px
  std::optional<double> smoothing;    // 0..3 px
  std::optional<double> corners;      // 20..150 degrees
  std::optional<Layering> layering;
};

struct VectoriseMono {
  Rgb8 color;
  bool fillOnly = false;  // part "fill": the thin outline of another colour is taken off
};

struct VectoriseSettings {
  std::string kind = "auto";        // "auto", "logo", "illustration", "detailed", "photo"
  std::string quality = "balanced";  // "fast", "balanced", "detailed"
  VectoriseAdvanced advanced;
  std::optional<VectoriseMono> mono;
  std::optional<int32_t> smooth;     // stroke level 0..2; absent: 1 with mono, else 0
};

enum class Pipeline { mono, flat, engine };

// Contour-tracer parameters in source pixels (the worker scales lengths by the working scale).
struct ContourParams {
  double epsilon = 0.45, alphaMax = 0.85, mergeTol = 0.2, minEdge = 1.6;
  double minTurn = 0.3141592653589793;  // radians
  double speck = 4;                     // side of the smallest kept shape, source px
  double blur = 0;                      // mono pre-blur, source px
};

// A stroke level's contour parameters ("Fiel", "Suave", "Bem suave": 0..2), smoothing in source px
// added on top.
[[nodiscard]] ContourParams strokeContour(int32_t level, double smoothing = 0);
// The tracer's parameters for `c` at `scale` working pixels per source pixel.
[[nodiscard]] TraceParams traceParams(const ContourParams& c, double scale);

struct VectorisePlan {
  std::string kind = "logo", quality = "balanced";
  Pipeline pipeline = Pipeline::engine;
  int32_t workWidth = 1, workHeight = 1;
  double scale = 1;             // working pixels per source pixel
  ColorTraceOptions options;    // engine pipeline; the flat pipeline reads maxColors only
  std::vector<std::string> notes;
  std::optional<VectoriseMono> mono;
  ContourParams contour;        // mono and flat pipelines
};

// Fails with a Portuguese line on an unknown kind or quality.
[[nodiscard]] VectorisePlan buildVectorisePlan(const ImageAnalysis& analysis, const VectoriseSettings& settings);

// The longer side at which the original (`nativeLong` px on its longer side) is read again for the
// run: the plan's working side, at most the original's own, when that is more than the analysed
// image holds; 0 when the analysed image serves (also with a painted checkerboard, which is removed
// at the size it was found).
[[nodiscard]] int32_t vectoriseSourceSide(const ImageAnalysis& analysis, const VectorisePlan& plan, int64_t nativeLong);

}  // namespace kp
