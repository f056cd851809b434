/*
 * Computes fitted sizes and builds reduced rasters and their halving pyramids. reduceToFit stacks
 * AreaResampledRows stages over a RasterRows base and unpremultiplies the top stage, so each
 * output row pulls source rows up through the whole chain on demand. buildLevels produces each
 * level from the premultiplied image of the level before, so 8-bit rounding never feeds into the
 * next halving.
 */
#include "engine/imaging/reduce.h"

#include <algorithm>
#include <memory>

#include "engine/core/error.h"
#include "engine/imaging/premultiplied.h"

namespace kp {
namespace {

// round(side · maxSide ÷ longest), at least 1: exact in integers, halves rounding up.
int32_t scaledSide(int32_t side, int32_t maxSide, int32_t longest) {
  // Adding longest before dividing by 2·longest rounds halves up. For 4096×3 to 2048: (2·3·2048 +
  // 4096) / 8192 = 2, so 1.5 becomes 2. The 64-bit products keep large sides from overflowing.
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
  Raster out(target.width, target.height);
  if (target.width == src.width && target.height == src.height) {
    for (int32_t y = 0; y < src.height; ++y) std::copy_n(src.row(y), int64_t{src.width} * 4, out.row(y));
    return out;
  }
  // Halve while floor(half) still covers the target, then one last resample to it; streamed row by row.
  RasterRows base(src);
  // Each stage holds its source by reference, so stages live behind unique_ptr and keep their
  // addresses while the vector grows.
  std::vector<std::unique_ptr<AreaResampledRows>> steps;
  PremultipliedRows* top = &base;
  auto step = [&](int32_t w, int32_t h) {
    steps.push_back(std::make_unique<AreaResampledRows>(*top, w, h));
    top = steps.back().get();
  };
  while (top->width / 2 >= target.width && top->height / 2 >= target.height) step(top->width / 2, top->height / 2);
  if (top->width != target.width || top->height != target.height) step(target.width, target.height);
  return unpremultiplyRows(*top);
}

std::vector<PixelSize> levelSizes(int32_t width, int32_t height) {
  validateSize(width, height);
  std::vector<PixelSize> sizes{{width, height}};
  while (static_cast<int32_t>(sizes.size()) < kMaxLevels && sizes.back().width > 2 && sizes.back().height > 2)
    sizes.push_back({sizes.back().width / 2, sizes.back().height / 2});
  return sizes;
}

std::vector<Raster> buildLevels(RasterView working) {
  return buildLevels(reduceToFit(working, std::max(working.width, working.height)));  // a plain copy
}

std::vector<Raster> buildLevels(Raster level0) {
  const std::vector<PixelSize> sizes = levelSizes(level0.width, level0.height);
  std::vector<Raster> levels;
  levels.reserve(sizes.size());
  levels.push_back(std::move(level0));
  RasterRows base(levels[0].view());
  PremultipliedImage previous;  // each level halves the one before, kept premultiplied for precision
  for (size_t k = 1; k < sizes.size(); ++k) {
    ImageRows previousRows(previous);
    // At k = 1, previous is still empty, so the first halving reads the 8-bit level 0 through
    // base.
    PremultipliedRows& from = k == 1 ? static_cast<PremultipliedRows&>(base) : previousRows;
    AreaResampledRows half(from, sizes[k].width, sizes[k].height);
    previous = collectRows(half);
    ImageRows rows(previous);
    levels.push_back(unpremultiplyRows(rows));
  }
  return levels;
}

}  // namespace kp
