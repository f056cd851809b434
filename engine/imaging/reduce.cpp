#include "engine/imaging/reduce.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/imaging/premultiplied.h"

namespace kp {
namespace {

// round(side · maxSide ÷ longest), at least 1: exact in integers, halves rounding up.
int32_t scaledSide(int32_t side, int32_t maxSide, int32_t longest) {
  const int64_t r = (2 * int64_t{side} * maxSide + longest) / (2 * int64_t{longest});
  return static_cast<int32_t>(std::max<int64_t>(1, r));
}

void validateSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) throw UserError("Tamanho de imagem inválido.");
}

}  // namespace

PixelSize fitSize(int32_t width, int32_t height, int32_t maxSide) {
  validateSize(width, height);
  if (maxSide < 1) throw UserError("Tamanho de imagem inválido.");
  const int32_t longest = std::max(width, height);
  if (longest <= maxSide) return {width, height};
  return {scaledSide(width, maxSide, longest), scaledSide(height, maxSide, longest)};
}

Raster reduceToFit(RasterView src, int32_t maxSide) {
  const PixelSize target = fitSize(src.width, src.height, maxSide);
  if (target.width == src.width && target.height == src.height) {
    Raster copy(src.width, src.height);
    for (int32_t y = 0; y < src.height; ++y) std::copy_n(src.row(y), int64_t{src.width} * 4, copy.row(y));
    return copy;
  }
  // Halve while floor(half) still covers the target; the first halving reads the 8-bit source directly.
  PremultipliedImage current;
  bool halved = false;
  auto halfWidth = [&] { return (halved ? current.width : src.width) / 2; };
  auto halfHeight = [&] { return (halved ? current.height : src.height) / 2; };
  while (halfWidth() >= target.width && halfHeight() >= target.height) {
    current = halved ? resampleArea(current, halfWidth(), halfHeight()) : resampleArea(src, halfWidth(), halfHeight());
    halved = true;
  }
  if (!halved) return unpremultiply(resampleArea(src, target.width, target.height));
  if (current.width != target.width || current.height != target.height)
    current = resampleArea(current, target.width, target.height);
  return unpremultiply(current);
}

std::vector<PixelSize> levelSizes(int32_t width, int32_t height) {
  validateSize(width, height);
  std::vector<PixelSize> sizes{{width, height}};
  while (static_cast<int32_t>(sizes.size()) < kMaxLevels && sizes.back().width > 2 && sizes.back().height > 2)
    sizes.push_back({sizes.back().width / 2, sizes.back().height / 2});
  return sizes;
}

std::vector<Raster> buildLevels(RasterView working) {
  const std::vector<PixelSize> sizes = levelSizes(working.width, working.height);
  std::vector<Raster> levels;
  levels.reserve(sizes.size());
  levels.push_back(reduceToFit(working, std::max(working.width, working.height)));  // a plain copy
  PremultipliedImage current;
  for (size_t k = 1; k < sizes.size(); ++k) {
    current = k == 1 ? resampleArea(working, sizes[k].width, sizes[k].height)
                     : resampleArea(current, sizes[k].width, sizes[k].height);
    levels.push_back(unpremultiply(current));
  }
  return levels;
}

}  // namespace kp
