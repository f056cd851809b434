/*
 * Runs one vectorisation in three calls that must come in order. prepareVectorise scales the
 * plan's contour lengths to the pixels being traced, removes a painted checkerboard when the
 * analysis found one, and builds the chosen pipeline's input. traceVectorise turns that input into
 * tracer SVG text. finishVectorise normalises that text with the physical size and the pipeline's
 * palette, then validates it. The VectoriseJob carries the plan, the one input its pipeline fills,
 * and the working-to-source scale between the steps.
 */
#include "engine/vector/vectorise.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/imaging/painted_checkerboard.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/vectorise_mono.h"
#include "engine/vector/vectorise_prepare.h"

namespace kp {
namespace {

// The engine pipeline's working pixels: bleed, resample, smooth, then alpha made binary.
Raster engineWorkingPixels(RasterView src, const VectorisePlan& plan) {
  // Resampling at the source's own size gives a separate Raster, which the bleed step then changes
  // in place.
  Raster bled = resampleRgba(src, src.width, src.height);
  bleedColorsInPlace(bled);
  const Raster resized = resampleRgba(bled.view(), plan.workWidth, plan.workHeight);
  // When the working width exceeds the source width, the smoothing gets 3 instead of 2.
  Raster out = smoothPreservingEdges(resized, plan.workWidth > src.width ? 3 : 2, 16);
  // Pixels are RGBA, so every fourth byte from index 3 is alpha: 127 becomes 0 and 128 becomes
  // 255.
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = out.pixels[i] >= 128 ? 255 : 0;
  return out;
}

// The plan's contour lengths for pixels `unit` times the analysed image's.
ContourParams inUnits(ContourParams c, double unit) {
  // Only lengths scale; alphaMax and minTurn are left as they are. Example: analysed at 500 px
  // wide and traced at 1000, unit is 2 and an epsilon of 1.5 becomes 3.
  c.epsilon *= unit, c.mergeTol *= unit, c.minEdge *= unit, c.speck *= unit, c.blur *= unit;
  return c;
}

}  // namespace

VectoriseSource vectoriseSource(const ImageAnalysis& analysis) {
  VectoriseSource s;
  for (const PaletteColour& c : analysis.palette)
    s.palette.push_back({static_cast<uint8_t>(c.rgb[0]), static_cast<uint8_t>(c.rgb[1]), static_cast<uint8_t>(c.rgb[2])});
  s.tightShare = analysis.tightShare;
  s.fakeBackground = analysis.fakeBackground;
  s.width = analysis.width;
  return s;
}

// The size reported is that of whichever input the pipeline filled; the other two stay empty.
int32_t VectoriseJob::workWidth() const {
  return plan.pipeline == Pipeline::mono ? coverage.width : plan.pipeline == Pipeline::flat ? flat.width : pixels.width;
}
int32_t VectoriseJob::workHeight() const {
  return plan.pipeline == Pipeline::mono ? coverage.height : plan.pipeline == Pipeline::flat ? flat.height : pixels.height;
}

VectoriseJob prepareVectorise(RasterView src, const VectoriseSource& source, const VectorisePlan& plan) {
  // Checked first so that the divisions by src.width below never see zero. The product is taken in
  // 64 bits, and the limit is 64 << 20 = 67,108,864 pixels.
  if (src.width <= 0 || src.height <= 0) throw UserError("A imagem está vazia: nada para vetorizar.");
  if (int64_t{src.width} * src.height > kMaxVectoriseSourcePixels)
    throw UserError("Imagem grande demais para vetorizar (" + std::to_string(src.width) + " × " + std::to_string(src.height) +
                    " px): o limite é de 64 megapixels. Reduza a imagem antes.");
  // A source width of 0 means the traced pixels are the analysed ones, so lengths stay unchanged.
  const double unit = source.width > 0 ? static_cast<double>(src.width) / source.width : 1;
  VectoriseJob job;
  job.plan = plan;
  job.plan.contour = inUnits(plan.contour, unit);
  Raster cleaned;
  // The checker square grows with the unit but never drops below 1: size 8 at unit 0.5 gives 4,
  // and at unit 0.05 it rounds to 0 and becomes 1.
  if (source.fakeBackground) {
    FakeBackground checker = *source.fakeBackground;
    checker.size = std::max(1, static_cast<int32_t>(std::lround(checker.size * unit)));
    cleaned = removePaintedCheckerboard(src, checker);
    // `cleaned` is declared outside the if so the pixels `src` now views stay alive through the
    // switch.
    src = cleaned.view();
  }
  switch (plan.pipeline) {
    case Pipeline::mono:
      job.coverage = monoCoverage(src, job.plan);
      // Scale is working pixels per source pixel; the contour tracer uses it for its parameters.
      job.scale = static_cast<double>(job.coverage.width) / src.width;
      break;
    case Pipeline::flat: {
      // Only the most present colours are kept, at most maxColors and with a cap of at least 1: 12
      // colours with maxColors 8 keep the first 8. An empty palette gives 0 colours, and
      // labelFlatColors then rejects it.
      const size_t n = std::min<size_t>(source.palette.size(), static_cast<size_t>(std::max(1, plan.options.maxColors)));
      job.flat = labelFlatColors(src, {source.palette.begin(), source.palette.begin() + static_cast<std::ptrdiff_t>(n)},
                                 source.tightShare, job.plan);
      job.scale = static_cast<double>(job.flat.width) / src.width;
      break;
    }
    case Pipeline::engine:
      job.pixels = engineWorkingPixels(src, job.plan);
      job.scale = static_cast<double>(job.pixels.width) / src.width;
      break;
  }
  return job;
}

std::string traceVectorise(const VectoriseJob& job) {
  switch (job.plan.pipeline) {
    case Pipeline::mono:
      // A mono plan without a colour traces in the default Rgb8.
      return traceToSvg(CoverageMap{job.coverage.values, job.coverage.width, job.coverage.height},
                        toHex(job.plan.mono ? job.plan.mono->color : Rgb8{}), traceParams(job.plan.contour, job.scale));
    case Pipeline::flat:
      return traceFlatLayers(job.flat, job.plan.contour, job.scale);
    case Pipeline::engine:
      return colorTraceToSvg(job.pixels.view(), job.plan.options);
  }
  return {};
}

NormalisedSvg finishVectorise(std::string_view traced, const VectoriseJob& job, double widthMm, double heightMm) {
  NormaliseOptions options;
  options.widthMm = widthMm, options.heightMm = heightMm;
  // Only the engine pipeline is normalised as colour-tracer output; mono and flat both come from
  // the contour tracer.
  options.tracer = job.plan.pipeline == Pipeline::engine ? Tracer::color : Tracer::contour;
  if (job.plan.pipeline == Pipeline::mono && job.plan.mono) {
    const Rgb8 c = job.plan.mono->color;
    options.palette.push_back({c.r, c.g, c.b});
  }
  if (job.plan.pipeline == Pipeline::flat)
    for (Rgb8 c : job.flat.palette) options.palette.push_back({c.r, c.g, c.b});
  NormalisedSvg out = normaliseTracerSvg(traced, options);
  const SvgValidation check = validateSvg(out.svg);
  if (!check.ok) {
    std::string errors;
    // At most the first three validation errors go into the message, joined by "; ".
    for (size_t i = 0; i < check.errors.size() && i < 3; ++i) errors += (i ? "; " : "") + check.errors[i];
    throw UserError("O resultado não passou na validação do SVG: " + errors);
  }
  return out;
}

}  // namespace kp
