// The logo pipeline: every pixel gets one colour of the analysed palette (anti-aliased edge pixels
// are explained as the mix of two palette colours or of a colour and transparency), the label image
// is enlarged by weighted label voting (so block-sampled pixel art comes back without steps), and
// each colour is traced as a stacked layer: the most frequent colour covers the whole art and each
// less frequent one lies on top, so no gap opens between neighbouring colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/vector/vectorise_plan.h"

namespace kp {

struct FlatLabels {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> labels;  // per pixel: palette index, or palette.size() for transparent
  std::vector<Rgb8> palette;
};

// Fails with "A imagem não tem cores opacas para vetorizar." when the palette is empty.
[[nodiscard]] FlatLabels labelFlatColors(RasterView src, const std::vector<Rgb8>& palette, double tightShare,
                                         const VectorisePlan& plan);

// The tracer SVG of the stacked layers; `scale` is working pixels per source pixel.
[[nodiscard]] std::string traceFlatLayers(const FlatLabels& labels, const ContourParams& contour, double scale);

}  // namespace kp
