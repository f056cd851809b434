/*
 * Turns raster crops by quarter turns and draws them onto bands. paint cuts the source rectangle
 * as a view into the art's bytes and draws it directly when unturned. Otherwise it rotates the
 * crop once and keeps it in turned_, keyed by rectangle and angle, so later bands reuse it.
 */
#include "engine/gangsheet/raster_painter.h"

#include <cstring>

namespace kp {

Raster rotateRaster(RasterView im, int32_t rot) {
  const bool swap = rot == 90 || rot == 270;
  Raster out(swap ? im.height : im.width, swap ? im.width : im.height);
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) {
      int32_t sx = x, sy = y;
      // For 90°, output (x, y) reads source (y, h − 1 − x): in a 4 × 2 image, output (1, 0) reads
      // source (0, 0).
      if (rot == 90) sx = y, sy = im.height - 1 - x;
      else if (rot == 180) sx = im.width - 1 - x, sy = im.height - 1 - y;
      else if (rot == 270) sx = im.width - 1 - y, sy = x;
      std::memcpy(out.pixel(x, y), im.pixel(sx, sy), 4);
    }
  return out;
}

void RasterArtPainter::paint(const Surface& band, const PixelRect& src, const RectD& dest, int32_t rot) const {
  const RasterView whole = image_.view();
  const RasterView crop{whole.bytes.subspan(static_cast<size_t>(src.y * whole.strideBytes + 4 * int64_t{src.x})), src.w, src.h,
                        whole.strideBytes};
  if (rot != 90 && rot != 180 && rot != 270) return drawImage(band, crop, dest);
  auto key = std::make_tuple(src.x, src.y, src.w, src.h, rot);
  auto it = turned_.find(key);
  if (it == turned_.end()) it = turned_.emplace(key, rotateRaster(crop, rot)).first;
  drawImage(band, it->second.view(), dest);
}

}  // namespace kp
