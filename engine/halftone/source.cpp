/*
 * Turns an RGBA view into the halftone's source data. The pixels are first copied into an owned
 * raster, which optional border background removal may then rewrite. That copy becomes level 0 of
 * an area-halving pyramid. The analysis raster is level 0 reduced to fit a long side.
 */
#include "engine/halftone/source.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/imaging/reduce.h"

namespace kp {

Raster prepareSourceImage(RasterView image, const SourceOptions& options, BorderRemoval* removal) {
  if (image.width <= 0 || image.height <= 0) throw UserError("A imagem está vazia.");
  Raster out(image.width, image.height);
  // Copies the view row by row with a 64-bit byte count of 4 × width per row.
  for (int32_t y = 0; y < image.height; ++y) std::copy_n(image.row(y), 4 * int64_t{image.width}, out.row(y));
  if (options.removeBackground) {
    BorderRemoval done = removeBorderBackground(out, options.tolerance);
    if (removal) *removal = std::move(done);
  }
  return out;
}

HalftoneSource buildHalftoneSource(RasterView image, const SourceOptions& options) {
  HalftoneSource s;
  // The removal result goes straight into s.background, which stays default-constructed when
  // removal is off.
  const Raster level0 = prepareSourceImage(image, options, &s.background);
  s.width = image.width;
  s.height = image.height;
  s.levels = buildLevels(level0.view());
  return s;
}

Raster buildAnalysisRaster(const HalftoneSource& source, int32_t longSide) {
  return reduceToFit(source.levels.at(0).view(), longSide);
}

}  // namespace kp
