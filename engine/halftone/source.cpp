#include "engine/halftone/source.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/imaging/reduce.h"

namespace kp {

HalftoneSource buildHalftoneSource(RasterView image, const SourceOptions& options) {
  if (image.width <= 0 || image.height <= 0) throw UserError("A imagem está vazia.");
  Raster level0(image.width, image.height);
  for (int32_t y = 0; y < image.height; ++y)
    std::copy_n(image.row(y), 4 * int64_t{image.width}, level0.row(y));
  HalftoneSource s;
  s.width = image.width;
  s.height = image.height;
  if (options.removeBackground) s.background = removeBorderBackground(level0, options.tolerance);
  s.levels = buildLevels(level0.view());
  return s;
}

Raster buildAnalysisRaster(const HalftoneSource& source, int32_t longSide) {
  return reduceToFit(source.levels.at(0).view(), longSide);
}

}  // namespace kp
