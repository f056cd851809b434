// The halftone's "remove background": a uniform colour touching the image borders is flooded from
// every border pixel (4-neighbours, RGB distance) and made transparent, with a feathered edge of
// half the threshold. Iterative (an explicit queue), so a background of any size costs
// O(pixels) time and 4 bytes per pixel, never stack depth.
#pragma once
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp {

struct BorderRemoval {
  bool removed = false;
  std::optional<Rgb8> color;  // the mean border colour when removed
  std::string reason;         // why nothing was removed, else empty
  bool operator==(const BorderRemoval&) const = default;
};

// `image` is RGBA, straight alpha, changed in place; `tolerance` in percent (threshold
// tolerance × 4.41 in RGB units).
BorderRemoval removeBorderBackground(Raster& image, double tolerance);

}  // namespace kp
