// Draws a decoded raster art onto sheet bands: the item's source rectangle is cut from the art (no
// copy at 0°), turned by whole quarter turns (an exact permutation of pixels, made once per source
// rectangle and angle and kept for the export) and resampled onto the placement with premultiplied
// smoothing by drawImage.
#pragma once
#include <map>
#include <tuple>

#include "engine/core/raster.h"
#include "engine/gangsheet/sheet_export.h"

namespace kp {

// `image` turned clockwise by 90, 180 or 270 degrees (any other angle: a copy).
[[nodiscard]] Raster rotateRaster(RasterView image, int32_t rot);

class RasterArtPainter final : public ArtPainter {
 public:
  explicit RasterArtPainter(Raster image) : image_(std::move(image)) {}
  void paint(const Surface& band, const PixelRect& src, const RectD& dest, int32_t rot) const override;

 private:
  Raster image_;
  mutable std::map<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>, Raster> turned_;
};

}  // namespace kp
