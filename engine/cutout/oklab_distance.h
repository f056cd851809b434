// OKLab distance of pixels to one colour, the measure of every colour removal. A pixel with alpha
// below 16 is at distance 0 (it already counts as background). Computing OKLab takes three cube
// roots per pixel (about 0.1 µs here); flat artwork has few distinct colours, so each colour's
// distance is kept in a small direct-mapped table (65536 entries, 512 KiB) and most pixels cost a
// lookup. Values are floats, computed with the engine's deterministic maths: native and wasm agree.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"

namespace kp {

inline constexpr uint8_t kSeenAlpha = 16;  // below this a pixel counts as transparent

class OklabDistance {
 public:
  explicit OklabDistance(Rgb8 colour);
  [[nodiscard]] float operator()(const uint8_t* rgba) {
    if (rgba[3] < kSeenAlpha) return 0;
    const uint32_t key = uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
    Entry& e = table_[(key * 2654435761u) >> 16];
    if (e.key != key) e = {key, compute(rgba)};
    return e.distance;
  }
  [[nodiscard]] Rgb8 colour() const { return colour_; }

 private:
  struct Entry {
    uint32_t key = 0xffffffffu;  // never a 24-bit colour
    float distance = 0;
  };
  [[nodiscard]] float compute(const uint8_t* rgb) const;
  Rgb8 colour_;
  Oklab target_;
  std::vector<Entry> table_;
};

// The OKLab distance between two colours, as the maps hold it.
[[nodiscard]] float oklabDistance(Rgb8 a, Rgb8 b);

// The distance maps of one picture, most recently used first, at most 3: moving the tolerance or
// softness slider only changes thresholds, never the map.
class DistanceMaps {
 public:
  // The map of `colour` over `picture` (w × h floats); the picture must be the same on every call.
  [[nodiscard]] const std::vector<float>& get(RasterView picture, Rgb8 colour);

 private:
  struct Map {
    Rgb8 colour;
    int32_t w = 0, h = 0;
    std::vector<float> distance;
  };
  std::list<Map> maps_;
};

[[nodiscard]] std::vector<float> distanceMap(RasterView picture, Rgb8 colour);

}  // namespace kp
