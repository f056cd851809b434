#include "engine/check/edge_pixels.h"

#include <cstdlib>

namespace kp {

namespace {

constexpr int32_t kFringeDistance = 90;

// Whether the translucent interior pixel at (x, y) differs from its opaque neighbours' mean colour
// by more than 90. Exact in integers: |c − sum ÷ k| summed over channels > 90 ⇔ Σ|c·k − sum| > 90·k.
bool isFringe(RasterView image, int32_t x, int32_t y) {
  int32_t sum[3] = {0, 0, 0}, k = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    const uint8_t* row = image.pixel(x - 1, y + dy);
    for (int32_t dx = 0; dx < 3; ++dx) {
      const uint8_t* p = row + 4 * dx;
      if (p[3] < 250) continue;
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
      ++k;
    }
  }
  if (k == 0) return false;
  const uint8_t* c = image.pixel(x, y);
  const int32_t scaled = std::abs(c[0] * k - sum[0]) + std::abs(c[1] * k - sum[1]) + std::abs(c[2] * k - sum[2]);
  return scaled > kFringeDistance * k;
}

}  // namespace

EdgePixels findEdgePixels(RasterView image, const CellGrid& grid, CellTable& cells) {
  EdgePixels out;
  const int32_t w = image.width, h = image.height;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = image.row(y);
    const bool interiorRow = y >= 1 && y <= h - 2;
    for (int32_t c = 0; c < kGridSize; ++c) {
      CellCounts& cell = cells[grid.rowOf(y) * kGridSize + c];
      for (int32_t x = grid.colStart[c]; x < grid.colStart[c + 1]; ++x) {
        const uint8_t a = row[4 * x + 3];
        if (a == 0 || a == 255) continue;
        if (a <= 24) ++cell.faint;
        if (!interiorRow || x < 1 || x > w - 2) continue;
        if (a <= 24) ++out.faint;
        if (a < 8 || a > 247 || !isFringe(image, x, y)) continue;
        ++out.fringe;
        ++cell.fringe;
      }
    }
  }
  return out;
}

}  // namespace kp
