/*
 * Measures each pixel's OKLab distance to one target colour and caches the results. OklabDistance
 * converts the target once and memoises per-pixel results in a direct-mapped table keyed by packed
 * RGB. distanceMap runs one OklabDistance over the picture row by row. DistanceMaps keeps at most
 * three such maps, moving a hit to the front and evicting from the back.
 */
#include "engine/cutout/oklab_distance.h"

#include <cmath>

namespace kp {

// The table starts with every key set to a non-24-bit value, so an unused slot never matches a
// packed colour.
OklabDistance::OklabDistance(Rgb8 colour) : colour_(colour), target_(toOklab(colour)), table_(65536) {}

float OklabDistance::compute(const uint8_t* rgb) const {
  const Oklab p = toOklab({rgb[0], rgb[1], rgb[2]});
  // Euclidean distance is taken in double and narrowed to float only on return.
  const double dl = p.L - target_.L, da = p.a - target_.a, db = p.b - target_.b;
  return static_cast<float>(std::sqrt(dl * dl + da * da + db * db));
}

float oklabDistance(Rgb8 a, Rgb8 b) {
  // Alpha is set to 255 so the transparency shortcut in operator() cannot return 0 for a.
  const uint8_t px[4] = {a.r, a.g, a.b, 255};
  return OklabDistance(b)(px);
}

std::vector<float> distanceMap(RasterView picture, Rgb8 colour) {
  OklabDistance distance(colour);
  std::vector<float> out(static_cast<size_t>(checkedMul(picture.width, picture.height)));
  float* o = out.data();
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* p = picture.row(y);
    // Each row is fetched through row(y), so any row padding is skipped, and each pixel is four
    // bytes.
    for (int32_t x = 0; x < picture.width; ++x, p += 4) *o++ = distance(p);
  }
  return out;
}

const std::vector<float>& DistanceMaps::get(RasterView picture, Rgb8 colour) {
  for (auto it = maps_.begin(); it != maps_.end(); ++it) {
    if (it->colour == colour && it->w == picture.width && it->h == picture.height) {
      // splice relinks the hit at the front without moving its map.
      maps_.splice(maps_.begin(), maps_, it);
      return maps_.front().distance;
    }
  }
  // A miss evicts the least recently used map before adding one. The key is the colour plus the
  // width and height, not the pixel content.
  if (maps_.size() == 3) maps_.pop_back();
  maps_.push_front({colour, picture.width, picture.height, distanceMap(picture, colour)});
  return maps_.front().distance;
}

}  // namespace kp
