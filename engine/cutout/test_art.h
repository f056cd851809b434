// Synthetic artwork with known alpha for the cut-out tests and benchmarks: shapes rasterised with
// 8 × 8 supersampling (1-px anti-aliased edges), composited over a background.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp::test {

// Coverage (0..255) of `inside` over each pixel, 8 × 8 samples.
inline std::vector<uint8_t> coverage(int32_t w, int32_t h, const std::function<bool(double, double)>& inside) {
  std::vector<uint8_t> c(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int n = 0;
      for (int sy = 0; sy < 8; ++sy)
        for (int sx = 0; sx < 8; ++sx) n += inside(x + (sx + 0.5) / 8, y + (sy + 0.5) / 8);
      c[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((n * 255 + 32) / 64);
    }
  return c;
}

// Paints `colour` with coverage `c` over `r` (straight alpha, r opaque).
inline void paint(Raster& r, const std::vector<uint8_t>& c, Rgb8 colour) {
  for (size_t i = 0; i < c.size(); ++i) {
    uint8_t* p = &r.pixels[4 * i];
    const int a = c[i];
    p[0] = static_cast<uint8_t>((colour.r * a + p[0] * (255 - a) + 127) / 255);
    p[1] = static_cast<uint8_t>((colour.g * a + p[1] * (255 - a) + 127) / 255);
    p[2] = static_cast<uint8_t>((colour.b * a + p[2] * (255 - a) + 127) / 255);
  }
}

inline Raster filled(int32_t w, int32_t h, Rgb8 c) {
  Raster r(w, h);
  for (size_t i = 0; i < r.pixels.size(); i += 4) r.pixels[i] = c.r, r.pixels[i + 1] = c.g, r.pixels[i + 2] = c.b, r.pixels[i + 3] = 255;
  return r;
}

inline auto disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

inline auto ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}

}  // namespace kp::test
