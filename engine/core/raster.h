// RGBA rasters, 8 bits per channel, rows packed top to bottom. `Raster` owns its pixels;
// `RasterView` borrows them (a caller's buffer, or module memory in the wasm build) and carries
// its stride so a band or a region of a bigger image can be passed without a copy.
// Whether colours are premultiplied is a property of the operation, stated where it matters.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/checked.h"

namespace kp {

struct RasterView {
  std::span<const uint8_t> bytes;
  int32_t width = 0, height = 0;
  int64_t strideBytes = 0;  // bytes from one row to the next, at least 4 * width

  [[nodiscard]] const uint8_t* row(int32_t y) const { return bytes.data() + y * strideBytes; }
  [[nodiscard]] const uint8_t* pixel(int32_t x, int32_t y) const { return row(y) + 4 * int64_t{x}; }
};

struct Raster {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  Raster() = default;
  Raster(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(byteSize(w, h)), 0) {}

  [[nodiscard]] static int64_t byteSize(int32_t w, int32_t h) { return checkedMul(checkedMul(w, h), 4); }
  [[nodiscard]] RasterView view() const { return {pixels, width, height, int64_t{width} * 4}; }
  [[nodiscard]] uint8_t* row(int32_t y) { return pixels.data() + int64_t{y} * width * 4; }
  [[nodiscard]] const uint8_t* row(int32_t y) const { return pixels.data() + int64_t{y} * width * 4; }
  [[nodiscard]] uint8_t* pixel(int32_t x, int32_t y) { return row(y) + 4 * int64_t{x}; }
  [[nodiscard]] const uint8_t* pixel(int32_t x, int32_t y) const { return row(y) + 4 * int64_t{x}; }
  bool operator==(const Raster&) const = default;
};

}  // namespace kp
