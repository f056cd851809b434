// Drawing a raster into a surface over a destination rectangle (device pixels), source-over,
// with smoothing that suits the direction: bilinear when enlarging, area averaging when reducing,
// both on premultiplied colour so transparent pixels never tint their neighbours. A rectangle
// within one pixel of the raster's own size is snapped to whole pixels and copied 1:1.
#pragma once
#include "engine/core/raster.h"
#include "engine/draw/surface.h"

namespace kp {

struct RectD {
  double x = 0, y = 0, width = 0, height = 0;
};

void drawImage(const Surface& target, RasterView image, const RectD& dest);

}  // namespace kp
