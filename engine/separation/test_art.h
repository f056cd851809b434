// Artworks made in code for the separation tests and benchmarks: a flat three-colour logo with
// anti-aliased edges (a disc and a bar on a coloured field, transparent around), flat stripes, and
// a photo-like picture (soft coloured light sources over a dark background, with sensor noise).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp {

inline Raster solid(int32_t w, int32_t h, std::array<uint8_t, 4> c) {
  Raster r(w, h);
  for (int64_t i = 0; i < int64_t{w} * h; ++i) std::copy(c.begin(), c.end(), r.pixels.begin() + 4 * i);
  return r;
}

inline std::vector<std::string> testLogoPalette() { return {"#1e3cb4", "#f0c814", "#dc1e28"}; }

inline std::pair<double, double> testLogoDiscCentre(int32_t, int32_t) { return {0.35, 0.5}; }

// Supersampled 4 × 4 so edges are anti-aliased like a real export.
inline Raster testLogo(int32_t w, int32_t h) {
  const Rgb8 field{0x1e, 0x3c, 0xb4}, disc{0xf0, 0xc8, 0x14}, bar{0xdc, 0x1e, 0x28};
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double sr = 0, sg = 0, sb = 0, sa = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const double u = (x + (i + 0.5) / 4) / w, v = (y + (j + 0.5) / 4) / h;
          const bool inField = u > 0.05 && u < 0.95 && v > 0.08 && v < 0.92;
          if (!inField) continue;
          const double du = (u - 0.35) * w, dv = (v - 0.5) * h;
          Rgb8 c = field;
          if (du * du + dv * dv < (0.3 * h) * (0.3 * h)) c = disc;
          else if (u > 0.6 && u < 0.88 && v > 0.3 && v < 0.7) c = bar;
          sr += c.r, sg += c.g, sb += c.b, sa += 1;
        }
      uint8_t* p = r.pixel(x, y);
      if (sa > 0) {
        p[0] = static_cast<uint8_t>(std::lround(sr / sa)), p[1] = static_cast<uint8_t>(std::lround(sg / sa));
        p[2] = static_cast<uint8_t>(std::lround(sb / sa));
      }
      p[3] = static_cast<uint8_t>(std::lround(sa / 16 * 255));
    }
  return r;
}

// Vertical stripes, each colour over its share of the width (1000 × 20 px).
inline Raster testStripes(const std::vector<std::pair<Rgb8, double>>& colours) {
  Raster r(1000, 20);
  int32_t x = 0;
  for (const auto& [c, share] : colours) {
    const int32_t end = std::min<int32_t>(1000, x + static_cast<int32_t>(std::lround(share * 1000)));
    for (; x < end; ++x)
      for (int32_t y = 0; y < 20; ++y) {
        uint8_t* p = r.pixel(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
      }
  }
  return r;
}

// Smooth colour fields and a little noise, deterministic (a fixed linear congruential generator).
inline Raster testPhoto(int32_t w, int32_t h) {
  struct Light {
    double x, y, radius, r, g, b;
  };
  const Light lights[] = {{0.3, 0.35, 0.35, 230, 170, 130}, {0.75, 0.3, 0.3, 60, 140, 230},
                          {0.55, 0.8, 0.4, 70, 180, 80},    {0.15, 0.85, 0.25, 200, 40, 60}};
  Raster r(w, h);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double c[3] = {25, 22, 30};
      for (const Light& l : lights) {
        const double dx = double(x) / w - l.x, dy = double(y) / h - l.y;
        const double k = std::exp(-(dx * dx + dy * dy) / (l.radius * l.radius));
        c[0] += l.r * k, c[1] += l.g * k, c[2] += l.b * k;
      }
      uint8_t* p = r.pixel(x, y);
      for (int i = 0; i < 3; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(seed >> 24) / 255 * 12 - 6;
        p[i] = static_cast<uint8_t>(std::clamp(c[i] + noise, 0.0, 255.0));
      }
      p[3] = 255;
    }
  return r;
}

}  // namespace kp
