// A drawing target: RGBA, 8 bits per channel, straight (not premultiplied) alpha, as PNG stores it.
// A surface may be a window of rows of a taller virtual image: `firstRow` is the virtual row of
// its top row, and everything drawn into it is given in the virtual image's pixel coordinates.
// Painting a tall image band by band therefore computes every pixel from the same numbers as
// painting it whole, so band height never changes a pixel.
#pragma once
#include <cstdint>

namespace kp {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
};

struct Surface {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  int64_t strideBytes = 0;
  int64_t firstRow = 0;  // virtual row of pixels' first row

  [[nodiscard]] uint8_t* row(int32_t y) const { return pixels + y * strideBytes; }
};

// Source-over of `color` with extra coverage `coverage` (0..1) onto one straight-alpha pixel.
inline void blendOver(uint8_t* dst, Rgba8 color, float coverage) {
  const float sa = coverage * (color.a * (1.0f / 255));
  if (sa < 0.5f / 255) return;  // would round to nothing
  const float da = dst[3] * (1.0f / 255);
  if (da <= 0 || sa >= 1) {
    dst[0] = color.r, dst[1] = color.g, dst[2] = color.b;
    dst[3] = static_cast<uint8_t>(sa * 255 + 0.5f);
    return;
  }
  const float oa = sa + da * (1 - sa);
  const float kd = da * (1 - sa);
  const float inv = 1 / oa;
  dst[0] = static_cast<uint8_t>((color.r * sa + dst[0] * kd) * inv + 0.5f);
  dst[1] = static_cast<uint8_t>((color.g * sa + dst[1] * kd) * inv + 0.5f);
  dst[2] = static_cast<uint8_t>((color.b * sa + dst[2] * kd) * inv + 0.5f);
  dst[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
}

}  // namespace kp
