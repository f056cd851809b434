// The local colour of a set of pixels (the sure foreground, or the sure background) anywhere in the
// picture, with the local luminance noise: sums on a grid of s-px cells, a pyramid of 2 × 2 sums,
// each cell's mean blended down the pyramid with its coarser neighbourhood by how full the cell is,
// so empty places take the colour of the nearest part of the set. Grid-sized work, never per pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

struct ModelSample {
  double r = 0, g = 0, b = 0, noise = 0;
};

class ColourModel {
 public:
  // `set` is w × h (non-zero: in the set); the picture's RGB is read. Empty sets give an empty model.
  ColourModel(RasterView picture, const std::vector<uint8_t>& set, int32_t cell);

  [[nodiscard]] bool empty() const { return empty_; }
  // Bilinear colour and noise of the finest grid at pixel (x, y).
  [[nodiscard]] ModelSample at(int32_t x, int32_t y) const;

 private:
  int32_t cell_, gw_, gh_;
  bool empty_ = true;
  std::vector<double> r_, g_, b_, noise_;
};

}  // namespace kp
