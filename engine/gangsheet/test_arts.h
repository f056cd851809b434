// Arts for the gang sheet tests, drawn in code: a disc, a ring and a filled square, with their
// analysis as the import would make it.
#pragma once
#include <cmath>
#include <string>

#include "engine/core/raster.h"
#include "engine/gangsheet/art_analysis.h"

namespace kp::test {

// A `size` px square art: inside radius r1 (0..1 of the half side) and outside r0 are transparent.
inline Raster ringImage(int32_t size, double r0, double r1, uint8_t red = 200) {
  Raster im(size, size);
  const double c = size / 2.0;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      if (d <= r0 && d >= r1) {
        uint8_t* p = im.pixel(x, y);
        p[0] = red, p[1] = 40, p[2] = 90, p[3] = 255;
      }
    }
  return im;
}

inline GangArt analysedArt(const std::string& id, const Raster& im) {
  GangArt art;
  art.id = id, art.name = id;
  analyseArtPixels(im.view(), art);
  return art;
}

inline GangItem item(const std::string& id, const std::string& artId, double w, double h, double qty = 1, bool rotate = true) {
  GangItem it;
  it.id = id, it.artId = artId, it.name = id, it.widthMm = w, it.heightMm = h, it.qty = qty, it.allowRotate = rotate;
  return it;
}

}  // namespace kp::test
