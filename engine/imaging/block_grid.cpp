#include "engine/imaging/block_grid.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kp {
namespace {

constexpr int64_t kMaxPositions = 20'000;
constexpr int64_t kMinPositions = 60;

// Positions k (along every `step`-th line) where pixel k differs from pixel k + 1 in any channel,
// alpha included; at most kMaxPositions. A block boundary therefore sits just after each position.
template <class PixelAt>
std::vector<int32_t> changePositions(int32_t lines, int32_t length, int32_t step, PixelAt pixelAt) {
  std::vector<int32_t> positions;
  for (int32_t line = 0; line < lines; line += step) {
    for (int32_t k = 0; k + 1 < length; ++k) {
      if (std::memcmp(pixelAt(line, k), pixelAt(line, k + 1), 4) == 0) continue;
      positions.push_back(k);
      if (static_cast<int64_t>(positions.size()) >= kMaxPositions) return positions;
    }
  }
  return positions;
}

// The block phase for `size` when one residue holds at least 97 % of the positions; -1 otherwise.
int32_t phaseFor(const std::vector<int32_t>& positions, int32_t size) {
  std::vector<int64_t> counts(size);
  for (const int32_t p : positions) ++counts[p % size];
  const auto best = std::max_element(counts.begin(), counts.end());  // the first on ties
  if (100 * *best < 97 * static_cast<int64_t>(positions.size())) return -1;
  return static_cast<int32_t>((best - counts.begin() + 1) % size);
}

}  // namespace

BlockGrid findBlockGrid(RasterView src) {
  const int32_t w = src.width, h = src.height;
  const std::vector<int32_t> xs =
      changePositions(h, w, std::max(1, h / 300), [&](int32_t y, int32_t x) { return src.pixel(x, y); });
  const std::vector<int32_t> ys =
      changePositions(w, h, std::max(1, w / 300), [&](int32_t x, int32_t y) { return src.pixel(x, y); });
  if (static_cast<int64_t>(xs.size()) < kMinPositions || static_cast<int64_t>(ys.size()) < kMinPositions) return {};
  for (int32_t size = 12; size >= 2; --size) {
    const int32_t phaseX = phaseFor(xs, size), phaseY = phaseFor(ys, size);
    if (phaseX >= 0 && phaseY >= 0) return {size, phaseX, phaseY};
  }
  return {};
}

Raster sampleBlocks(RasterView src, const BlockGrid& grid) {
  const int32_t s = grid.size;
  const int32_t bw = std::max(1, (src.width - grid.phaseX) / s), bh = std::max(1, (src.height - grid.phaseY) / s);
  Raster out(bw, bh);
  for (int32_t by = 0; by < bh; ++by) {
    const int32_t y = std::min(src.height - 1, grid.phaseY + by * s + s / 2);
    for (int32_t bx = 0; bx < bw; ++bx) {
      const int32_t x = std::min(src.width - 1, grid.phaseX + bx * s + s / 2);
      std::memcpy(out.pixel(bx, by), src.pixel(x, y), 4);
    }
  }
  return out;
}

}  // namespace kp
