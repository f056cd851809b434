#include "engine/draw/draw_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kp {
namespace {

struct Acc {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied, alpha 0..255
  void add(const uint8_t* p, float w) {
    const float aw = p[3] * w;
    r += p[0] * aw, g += p[1] * aw, b += p[2] * aw, a += aw;
  }
};

void put(uint8_t* dst, const Acc& acc, float coverage) {
  if (acc.a <= 0) return;
  const float inv = 1 / acc.a;
  const Rgba8 c{static_cast<uint8_t>(std::min(255.0f, acc.r * inv + 0.5f)), static_cast<uint8_t>(std::min(255.0f, acc.g * inv + 0.5f)),
                static_cast<uint8_t>(std::min(255.0f, acc.b * inv + 0.5f)), static_cast<uint8_t>(std::min(255.0f, acc.a + 0.5f))};
  blendOver(dst, c, coverage);
}

// Source pixels and weights covering [a, b) of the source axis (area averaging).
struct Span {
  int32_t first = 0;
  std::vector<float> weights;
};

Span areaSpan(double a, double b, int32_t size) {
  Span s;
  a = std::clamp(a, 0.0, double(size));
  b = std::clamp(b, 0.0, double(size));
  const int32_t i0 = static_cast<int32_t>(std::floor(a));
  const int32_t i1 = std::min(size, static_cast<int32_t>(std::ceil(b)));
  s.first = i0;
  for (int32_t i = i0; i < i1; ++i) s.weights.push_back(static_cast<float>(std::min(b, i + 1.0) - std::max(a, double(i))));
  return s;
}

}  // namespace

void drawImage(const Surface& target, RasterView image, const RectD& dest) {
  if (image.width <= 0 || image.height <= 0 || dest.width <= 0 || dest.height <= 0) return;
  const double sx = image.width / dest.width, sy = image.height / dest.height;
  const bool snap = std::fabs(dest.width - image.width) <= 1 && std::fabs(dest.height - image.height) <= 1;
  const int64_t top = snap ? static_cast<int64_t>(std::floor(dest.y + 0.5)) : 0;
  const int32_t left = snap ? static_cast<int32_t>(std::floor(dest.x + 0.5)) : 0;
  for (int32_t ty = 0; ty < target.height; ++ty) {
    const int64_t vy = target.firstRow + ty;
    uint8_t* row = target.row(ty);
    if (snap) {
      const int64_t iy = vy - top;
      if (iy < 0 || iy >= image.height) continue;
      for (int32_t tx = std::max(0, left); tx < std::min(target.width, left + image.width); ++tx) {
        const uint8_t* p = image.pixel(tx - left, static_cast<int32_t>(iy));
        blendOver(row + 4 * int64_t{tx}, {p[0], p[1], p[2], p[3]}, 1.0f);
      }
      continue;
    }
    // Vertical coverage of this row by the destination rectangle.
    const double rowCover = std::min(vy + 1.0, dest.y + dest.height) - std::max(double(vy), dest.y);
    if (rowCover <= 0) continue;
    const int32_t x0 = static_cast<int32_t>(std::max(0.0, std::floor(dest.x)));
    const int32_t x1 = static_cast<int32_t>(std::min(double(target.width), std::ceil(dest.x + dest.width)));
    const Span ys = sy > 1 ? areaSpan((vy - dest.y) * sy, (vy + 1 - dest.y) * sy, image.height) : Span{};
    const double cy = std::clamp((vy + 0.5 - dest.y) * sy - 0.5, 0.0, double(image.height - 1));
    for (int32_t tx = x0; tx < x1; ++tx) {
      const double colCover = std::min(tx + 1.0, dest.x + dest.width) - std::max(double(tx), dest.x);
      if (colCover <= 0) continue;
      Acc acc;
      if (sx > 1 || sy > 1) {
        const Span xs = areaSpan((tx - dest.x) * sx, (tx + 1 - dest.x) * sx, image.width);
        const Span yspan = sy > 1 ? ys : areaSpan(cy, cy + 1, image.height);
        float total = 0;
        for (size_t j = 0; j < yspan.weights.size(); ++j)
          for (size_t i = 0; i < xs.weights.size(); ++i) {
            const float w = yspan.weights[j] * xs.weights[i];
            acc.add(image.pixel(xs.first + static_cast<int32_t>(i), yspan.first + static_cast<int32_t>(j)), w);
            total += w;
          }
        if (total <= 0) continue;
        acc.r /= total, acc.g /= total, acc.b /= total, acc.a /= total;
      } else {
        const double cx = std::clamp((tx + 0.5 - dest.x) * sx - 0.5, 0.0, double(image.width - 1));
        const int32_t ix = static_cast<int32_t>(cx), iy = static_cast<int32_t>(cy);
        const int32_t ix1 = std::min(ix + 1, image.width - 1), iy1 = std::min(iy + 1, image.height - 1);
        const float fx = static_cast<float>(cx - ix), fy = static_cast<float>(cy - iy);
        acc.add(image.pixel(ix, iy), (1 - fx) * (1 - fy));
        acc.add(image.pixel(ix1, iy), fx * (1 - fy));
        acc.add(image.pixel(ix, iy1), (1 - fx) * fy);
        acc.add(image.pixel(ix1, iy1), fx * fy);
      }
      put(row + 4 * int64_t{tx}, acc, static_cast<float>(std::min(1.0, rowCover) * std::min(1.0, colCover)));
    }
  }
}

}  // namespace kp
