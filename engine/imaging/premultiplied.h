// Premultiplied RGBA with 16 bits per channel, the working form of the reduction: colour c·a and
// alpha a·255 (both 0..65025), so averaging is exact and a transparent pixel adds no colour.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

struct PremultipliedImage {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> samples;  // width × height × 4: r·a, g·a, b·a, a·255
};

// Area-average resample to a smaller or equal size (dstWidth <= src width, dstHeight <= src height):
// every output pixel is the exact coverage-weighted mean of the source pixels under it, rounded once.
[[nodiscard]] PremultipliedImage resampleArea(RasterView src, int32_t dstWidth, int32_t dstHeight);
[[nodiscard]] PremultipliedImage resampleArea(const PremultipliedImage& src, int32_t dstWidth, int32_t dstHeight);

// Back to 8-bit unpremultiplied RGBA: a = round(A ÷ 255), c = round(255 · C ÷ A); colour 0 where A = 0.
[[nodiscard]] Raster unpremultiply(const PremultipliedImage& image);

}  // namespace kp
