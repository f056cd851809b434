#include "engine/halftone/dtf_test_file.h"

#include <algorithm>
#include <cmath>

#include "engine/encode/png_writer.h"

namespace kp {
namespace {

void fillAlpha(Raster& r, int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t alpha) {
  for (int32_t y = y0; y < y0 + h; ++y)
    for (int32_t x = x0; x < x0 + w; ++x) r.pixel(x, y)[3] = alpha;  // ink is black: only alpha varies
}

}  // namespace

Raster dtfTestRaster() {
  constexpr int32_t W = kDtfTestWidth, H = kDtfTestHeight;
  Raster r(W, H);
  const int32_t n = static_cast<int32_t>(std::lround(std::min(W, H) * 0.06));
  const int32_t a = (W - 3 * n) / 2, b = (H - 3 * n) / 2;
  fillAlpha(r, n, n, a, b, 255);  // solid
  // Dots on a square pitch, nothing between them.
  const int32_t pitch = std::max(8, static_cast<int32_t>(std::lround(a / 12.0)));
  const int32_t radius = std::max(2, static_cast<int32_t>(std::lround(a / 12.0 / 3)));
  for (int32_t y = 0; y < b; ++y)
    for (int32_t x = 0; x < a; ++x) {
      const double dx = (x % pitch + 0.5) - pitch / 2.0, dy = (y % pitch + 0.5) - pitch / 2.0;
      if (dx * dx + dy * dy <= double(radius) * radius) r.pixel(2 * n + a + x, n + y)[3] = 255;
    }
  // Strips of 25, 50, 75 and 100 % alpha.
  const uint8_t strips[4] = {64, 128, 191, 255};
  for (int32_t k = 0; k < 4; ++k) fillAlpha(r, 2 * n + a + k * (a / 4), 2 * n + b, a / 4, b, strips[k]);
  // Solid with a hole of half its size, inset by a quarter.
  fillAlpha(r, n, 2 * n + b, a, b, 255);
  fillAlpha(r, n + a / 4, 2 * n + b + b / 4, a / 2, b / 2, 0);
  return r;
}

std::vector<uint8_t> dtfTestPng() {
  const Raster r = dtfTestRaster();
  return encodePng({.width = r.width, .height = r.height, .color = PngColor::rgba, .dpi = double(kDtfTestDpi)},
                   {r.pixels, r.height, int64_t{r.width} * 4});
}

}  // namespace kp
