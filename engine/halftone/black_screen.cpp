/*
 * Screens only the near-black of an art by lowering alpha between round dots, leaving other pixels
 * as they are. memberships rates each visible pixel's blackness from 0 to 1. buildBlackScreen
 * copies the art, fills the 128/255/0 map and the counts, then averages membership per turned
 * screen cell and sizes each cell's dot from that average.
 */
#include "engine/halftone/black_screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/core/color.h"
#include "engine/core/det_math.h"
#include "engine/halftone/tone.h"

namespace kp {
namespace {

// Membership of each pixel in "black", 0..1 (0 for transparent pixels), cached per RGB value and
// reused along runs of identical pixels.
std::vector<float> memberships(RasterView img, double tolerance) {
  std::vector<float> m(static_cast<size_t>(checkedMul(img.width, img.height)), 0.0f);
  // Tolerance is a percentage; at zero or below, every membership stays 0 and nothing is screened.
  const double t = tolerance / 100;
  if (t <= 0) return m;
  std::unordered_map<uint32_t, float> cache;
  // Keys hold only 24 bits, so this start value never matches and the first visible pixel always
  // reaches the cache.
  uint32_t lastKey = 0xFFFFFFFF;
  float last = 0;
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* p = img.row(y);
    for (int32_t x = 0; x < img.width; ++x, p += 4) {
      if (p[3] == 0) continue;
      const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (key != lastKey) {
        auto [it, fresh] = cache.try_emplace(key, 0.0f);
        if (fresh) {
          const Oklab lab = toOklab({p[0], p[1], p[2]});
          const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
          // Chroma weighs three times in this OKLab distance from black. The smoothstep argument
          // runs from 0 to 1 as e rises from 0.85·t to t, e.g. from 0.17 to 0.2 at t = 0.2.
          const double e = std::sqrt(lab.L * lab.L + 9 * chroma * chroma);
          it->second = static_cast<float>(1 - smoothstep01((e - 0.85 * t) / (0.15 * t)));
        }
        lastKey = key;
        last = it->second;
      }
      m[int64_t{y} * img.width + x] = last;
    }
  }
  return m;
}

}  // namespace

BlackScreen buildBlackScreen(RasterView img, const BlackOnlyParams& p) {
  const int32_t w = img.width, h = img.height;
  BlackScreen out;
  out.rgba = Raster(w, h);
  for (int32_t y = 0; y < h; ++y) std::copy_n(img.row(y), 4 * int64_t{w}, out.rgba.row(y));
  // k is pixels per cm and c the cell side in pixels: 1000 px over 10 cm at 50 lpi gives k = 100
  // and c = 5.08.
  const double k = w / p.widthCm;
  const double c = 2.54 / std::max(1.0, p.lpi) * k;
  out.cellCm = c / k;

  const std::vector<float> m = memberships(img, p.tolerance);
  out.map.assign(m.size(), 0);
  bool anyBlack = false;
  for (int64_t i = 0; i < int64_t{w} * h; ++i) {
    if (out.rgba.pixels[4 * i + 3] == 0) continue;
    ++out.stats.pixels;
    const bool black = m[i] >= 0.5f;
    out.map[i] = black ? 128 : 255;
    anyBlack |= black;
    ++(black ? out.stats.transition : out.stats.solid);
  }
  // With no black pixel, or with cells under 1.5 px, the copy is returned with its alpha
  // unchanged.
  if (!anyBlack || c < 1.5) return out;

  const double theta = p.angleDeg * std::numbers::pi / 180;
  const double cosA = det::cos(theta), sinA = det::sin(theta);
  auto screenU = [&](double x, double y) { return (x * cosA + y * sinA) / c; };
  auto screenV = [&](double x, double y) { return (-x * sinA + y * cosA) / c; };
  double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
  for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {double(w), 0.0}, {0.0, double(h)}, {double(w), double(h)}}) {
    minU = std::min(minU, screenU(cx, cy)), maxU = std::max(maxU, screenU(cx, cy));
    minV = std::min(minV, screenV(cx, cy)), maxV = std::max(maxV, screenV(cx, cy));
  }
  const int64_t u0 = static_cast<int64_t>(std::floor(minU)), v0 = static_cast<int64_t>(std::floor(minV));
  // The 3 spare columns and rows keep every pixel's cell, found from the range of the four
  // corners, inside the arrays.
  const int64_t cols = static_cast<int64_t>(std::ceil(maxU)) - u0 + 3;
  const int64_t rows = static_cast<int64_t>(std::ceil(maxV)) - v0 + 3;
  auto cellOf = [&](double u, double v) {
    return (static_cast<int64_t>(std::floor(v)) - v0) * cols + (static_cast<int64_t>(std::floor(u)) - u0);
  };

  std::vector<double> sum(static_cast<size_t>(checkedMul(cols, rows)), 0.0);
  std::vector<int32_t> count(sum.size(), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float mi = m[int64_t{y} * w + x];
      // The second pass skips exactly these pixels, so each cell it divides by has been counted at
      // least once.
      if (mi <= 0) continue;
      const int64_t cell = cellOf(screenU(x, y), screenV(x, y));
      sum[cell] += mi;
      ++count[cell];
    }

  // Dot area π·radius² is j times the cell's mean membership; j ≤ 0.78 keeps the radius, at most
  // about 0.498 cells, inside its cell.
  const double j = std::clamp(p.maxCoverage, 0.05, 0.78);
  const double minDotPx = p.minDotMm / 10 * k;
  const double r0 = minDotPx / 2 / c;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* px = out.rgba.row(y);
    for (int32_t x = 0; x < w; ++x, px += 4) {
      const float mi = m[int64_t{y} * w + x];
      if (mi <= 0) continue;
      const double u = screenU(x, y), v = screenV(x, y);
      const int64_t cell = cellOf(u, v);
      const double radius = std::sqrt(j * (sum[cell] / count[cell]) / std::numbers::pi);
      const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
      const double delta = std::sqrt(du * du + dv * dv);
      // Distance from the cell centre, scaled to pixels by c, gives a one-pixel soft rim. Dots
      // under the minimum radius print nothing.
      const double inked = radius <= 0 || radius < r0 ? 0 : std::clamp(0.5 + (radius - delta) * c, 0.0, 1.0);
      // Alpha falls in proportion to membership where there is no ink: alpha 255, membership 1 and
      // inked 0.25 give 64.
      px[3] = static_cast<uint8_t>(std::floor(px[3] * (1 - mi * (1 - inked)) + 0.5));
    }
  }
  return out;
}

}  // namespace kp
