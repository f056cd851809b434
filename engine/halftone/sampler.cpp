/*
 * Chooses pyramid levels for a footprint and samples the art trilinearly. `levelsFor` turns a
 * footprint into two neighbouring level indices and a blend fraction. `sample` reads both levels
 * bilinearly with alpha-weighted (premultiplied) sums, mixes them by that fraction, and divides by
 * the mixed alpha to get straight colour back.
 */
#include "engine/halftone/sampler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace kp {
namespace {

struct Premultiplied {
  double r = 0, g = 0, b = 0, a = 0, e = 0;
};

Premultiplied bilinear(const Raster& level, const uint8_t* extra, double u, double v) {
  // Pixel centres sit half a pixel in, hence the −0.5; clamping to the edge centres repeats the
  // border pixels instead of reading outside.
  const double px = std::clamp(u * level.width - 0.5, 0.0, double(level.width - 1));
  const double py = std::clamp(v * level.height - 0.5, 0.0, double(level.height - 1));
  const int32_t x0 = static_cast<int32_t>(px), y0 = static_cast<int32_t>(py);
  const int32_t x1 = std::min(x0 + 1, level.width - 1), y1 = std::min(y0 + 1, level.height - 1);
  const double fx = px - x0, fy = py - y0;
  Premultiplied acc;
  auto add = [&](int32_t x, int32_t y, double w) {
    const uint8_t* p = level.pixel(x, y);
    // Each tap weighs by its bilinear weight times its alpha, so colour and the extra channel
    // accumulate premultiplied and transparent pixels add nothing.
    const double aw = p[3] * w;
    acc.r += p[0] * aw, acc.g += p[1] * aw, acc.b += p[2] * aw, acc.a += aw;
    if (extra) acc.e += extra[int64_t{y} * level.width + x] * aw;
  };
  add(x0, y0, (1 - fx) * (1 - fy));
  add(x1, y0, fx * (1 - fy));
  add(x0, y1, (1 - fx) * fy);
  add(x1, y1, fx * fy);
  return acc;
}

}  // namespace

PyramidSampler::Levels PyramidSampler::levelsFor(double footprintCm) const {
  if (levels.empty()) return {};
  const int32_t last = static_cast<int32_t>(levels.size()) - 1;
  // The footprint is measured in level-0 pixels. Example: 0.2 cm on a 1000 px, 20 cm wide level 0
  // gives p = 10 and log2 ≈ 3.32, so levels 3 and 4 with t ≈ 0.32. Footprints under one pixel stay
  // on level 0.
  const double p = footprintCm * (levels[0].width / widthCm);
  const double level = std::clamp(det::log2(std::max(1.0, p)), 0.0, double(last));
  const int32_t l0 = static_cast<int32_t>(level);
  return {l0, std::min(l0 + 1, last), level - l0};
}

Sample PyramidSampler::sample(double x, double y, const Levels& at) const {
  if (x < 0 || y < 0 || x > widthCm || y > heightCm || levels.empty()) return {};
  const int32_t l0 = at.l0, l1 = at.l1;
  const double t = at.t;
  const double u = x / widthCm, v = y / heightCm;
  auto extraOf = [&](int32_t l) { return l < static_cast<int32_t>(extra.size()) ? extra[l].data() : nullptr; };
  const Premultiplied a = bilinear(levels[l0], extraOf(l0), u, v);
  Premultiplied m = a;
  if (t > 0) {
    const Premultiplied b = bilinear(levels[l1], extraOf(l1), u, v);
    m = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t,
         a.e + (b.e - a.e) * t};
  }
  // A blend with no alpha returns the empty sample instead of dividing by zero.
  if (m.a <= 0) return {};
  return {m.r / m.a, m.g / m.a, m.b / m.a, m.a, m.e / m.a};
}

}  // namespace kp
