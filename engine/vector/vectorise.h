// The vectoriser's driver: the source pixels, the analysis and the plan become the final SVG text,
// in three steps so that the caller can report the phases and time the tracing ("prepare", "trace",
// "finish"). Three pipelines: "mono" (one colour, contour tracer), "flat" (logos: palette labels,
// stacked contour layers) and "engine" (the colour tracer). Every result passes the output
// normaliser and the output validator, or the run fails with the Portuguese reason.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/imaging/analysis.h"
#include "engine/vector/float_map.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/vectorise_flat.h"
#include "engine/vector/vectorise_plan.h"

namespace kp {

inline constexpr int64_t kMaxVectoriseSourcePixels = 64ll << 20;  // an SVG opened at its natural size can be huge

// What the worker reads of the image analysis. The plan's lengths and the checkerboard's squares are
// in pixels of the analysed image; the pixels traced may be a re-read of the original at more pixels
// (a plan working above the analysed size), and then those lengths grow with them.
struct VectoriseSource {
  std::vector<Rgb8> palette;  // most present first
  double tightShare = 1;
  std::optional<FakeBackground> fakeBackground;
  int32_t width = 0;  // width of the analysed image; 0: the traced pixels' own
};

[[nodiscard]] VectoriseSource vectoriseSource(const ImageAnalysis& analysis);

// The prepared work of one run: the pipeline's input to the tracer.
struct VectoriseJob {
  VectorisePlan plan;
  Raster pixels;      // engine: the working pixels
  FloatMap coverage;  // mono: the coverage map at the working size
  FlatLabels flat;    // flat: the enlarged label image
  double scale = 1;   // actual working pixels per source pixel
  [[nodiscard]] int32_t workWidth() const;
  [[nodiscard]] int32_t workHeight() const;
};

[[nodiscard]] VectoriseJob prepareVectorise(RasterView src, const VectoriseSource& source, const VectorisePlan& plan);
[[nodiscard]] std::string traceVectorise(const VectoriseJob& job);
// Normalises (with the physical size, 0 when unknown) and validates the traced text.
[[nodiscard]] NormalisedSvg finishVectorise(std::string_view traced, const VectoriseJob& job, double widthMm, double heightMm);

}  // namespace kp
