// Trilinear, premultiplied sampling of a pyramid at a point of the art (cm) with a footprint
// (cm): the two levels around log2 of the footprint in level-0 pixels, each sampled bilinearly,
// blended by the fractional level. Transparent pixels weigh nothing. An optional extra channel per
// level (one byte per pixel, same sizes) is averaged with the same alpha weights.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

struct Sample {
  double r = 0, g = 0, b = 0, a = 0;  // straight colour 0..255, alpha 0..255
  double e = 0;                       // the extra channel, 0..255
};

struct PyramidSampler {
  std::span<const Raster> levels;
  double widthCm = 0, heightCm = 0;
  std::span<const std::vector<uint8_t>> extra = {};

  // The two levels around a footprint and the blend between them; fixed for a footprint, so a
  // screen works them out once for all its cells.
  struct Levels {
    int32_t l0 = 0, l1 = 0;
    double t = 0;
  };
  [[nodiscard]] Levels levelsFor(double footprintCm) const;

  // Transparent outside the art.
  [[nodiscard]] Sample sample(double x, double y, const Levels& at) const;
  [[nodiscard]] Sample sample(double x, double y, double footprintCm) const { return sample(x, y, levelsFor(footprintCm)); }
};

}  // namespace kp
