// Small plans and sources for the halftone tests, generated in code.
#pragma once
#include <cstdint>

#include "engine/halftone/dot_size.h"
#include "engine/halftone/grid.h"
#include "engine/halftone/plan.h"

namespace kp::testing {

// Every cell of the screen asks for coverage q: one ink, no minimum dot.
inline HalftonePlan uniformPlan(double q, DotShape shape, double lpi, double angleDeg, double widthCm, double heightCm) {
  HalftonePlan plan;
  plan.kind = PlanKind::dots;
  plan.widthCm = widthCm, plan.heightCm = heightCm;
  plan.shape = shape, plan.angleDeg = angleDeg, plan.ink = Rgb8{0, 0, 0};
  const ScreenGrid grid = makeScreenGrid(widthCm, heightCm, lpi, angleDeg);
  plan.dots.cellCm = plan.cellCm = grid.pitchCm;
  const double size = dotSizeForCoverage(q, grid.pitchCm, shape);
  grid.forEachCell([&](int64_t, int64_t, double x, double y) {
    plan.dots.x.push_back(float(x)), plan.dots.y.push_back(float(y)), plan.dots.size.push_back(float(size));
  });
  plan.dotCount = plan.dots.count();
  return plan;
}

// A w × h picture: a horizontal grey ramp, a red disc and a transparent corner.
inline Raster testPicture(int32_t w, int32_t h) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = r.pixel(x, y);
      const uint8_t g = static_cast<uint8_t>(255 * x / (w - 1));
      p[0] = p[1] = p[2] = g, p[3] = 255;
      const int32_t dx = x - w / 3, dy = y - h / 2;
      if (dx * dx + dy * dy < h * h / 9) p[0] = 220, p[1] = 30, p[2] = 40;
      if (x > w * 7 / 8 && y < h / 6) p[3] = 0;
    }
  return r;
}

// A w × h picture in two colour blocks (opaque red on the left, half-transparent blue on the right)
// with a transparent hole [hx, hx + 3) × [hy, hy + 3) that keeps a leftover white.
inline Raster twoBlockPicture(int32_t w, int32_t h, int32_t hx, int32_t hy) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = r.pixel(x, y);
      const bool left = x < w / 2, hole = x >= hx && x < hx + 3 && y >= hy && y < hy + 3;
      p[0] = hole ? 255 : left ? 200 : 20, p[1] = hole ? 255 : left ? 40 : 90, p[2] = hole ? 255 : left ? 10 : 220;
      p[3] = hole ? 0 : left ? 255 : 180;
    }
  return r;
}

inline uint64_t fnv1a(const uint8_t* data, size_t n, uint64_t h = 14695981039346656037ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

}  // namespace kp::testing
