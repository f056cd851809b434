/*
 * Streams a recipe's cut-out into a PNG: one renderer without caching renders the alpha over the
 * whole picture, then the writer asks for bands of at most kExportBandRows rows, and each band's
 * colours are rendered into one buffer that is reused. The return value is the removed share of
 * that alpha.
 */
#include "engine/cutout/cutout_export.h"

#include <algorithm>
#include <vector>

#include "engine/cutout/cut_render.h"
#include "engine/encode/png_writer.h"

namespace kp {

int32_t writeCutoutPng(const CutPicture& picture, const CutRecipe& recipe, const ByteSink& sink, double dpi) {
  CutRenderer renderer(picture, false);
  const std::vector<uint8_t> alpha = renderer.renderAlpha(recipe);
  const int32_t w = picture.rgba.width, h = picture.rgba.height;
  // A picture shorter than a band is written as a single band.
  const PngParams params{w, h, PngColor::rgba, dpi, std::min(h, kExportBandRows)};
  std::vector<uint8_t> band;
  writePng(params,
           {[&](int64_t first, int32_t rows) {
              // Resized for every band, since the last band can be shorter.
              band.resize(static_cast<size_t>(int64_t{w} * 4 * rows));
              renderer.renderInto(recipe, alpha, {0, static_cast<int32_t>(first), w, rows}, band.data(), int64_t{w} * 4);
              return PixelRows{band, rows, int64_t{w} * 4};
            },
            nullptr, nullptr},
           sink);
  return removedSharePercent(alpha);
}

}  // namespace kp
