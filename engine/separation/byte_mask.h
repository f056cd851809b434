// One byte per pixel (0 = no ink, 255 = full ink), rows packed: the channel masks, the white base
// and the spot label map. Trap and choke use a 5-7-11 chamfer distance (units of 1/5 pixel, one
// forward and one backward pass on a copy padded by two pixels that count as no ink); distances
// are kept in 16 bits, saturating, which is exact up to 13,000 pixels, far beyond any trap.
// Cost: two passes of 8 neighbours per pixel, 2 bytes per pixel of scratch.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace kp {

struct ByteMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> values;

  ByteMask() = default;
  ByteMask(int32_t w, int32_t h, uint8_t fill = 0);
  [[nodiscard]] uint8_t at(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
  [[nodiscard]] uint8_t* row(int32_t y) { return values.data() + static_cast<size_t>(y) * width; }
  [[nodiscard]] const uint8_t* row(int32_t y) const { return values.data() + static_cast<size_t>(y) * width; }
  bool operator==(const ByteMask&) const = default;
};

// Spreads the ink by `distancePx` with a one-pixel soft edge: a non-ink pixel (< 128) at chamfer
// distance t from the nearest ink pixel becomes max(value, round(255 × clamp01(d − t + 1))).
void trapInPlace(ByteMask& mask, double distancePx);

// Recedes the ink by `distancePx` inside its outline with a one-pixel ramp: a non-ink pixel becomes
// 0, an ink pixel at distance t from the nearest non-ink pixel keeps round(v × clamp01(t − c)).
// No change when distancePx <= 0.
void chokeInPlace(ByteMask& mask, double distancePx);

// Visits the 4-connected region of pixels for which `inside(value)` holds that contains (x, y)
// (nothing when (x, y) itself is not inside), scan line by scan line, calling `visit(x, y)` once
// per pixel after the whole region is found, so `visit` may change values freely. `seen` is
// scratch of the mask's size kept by the caller across calls (all zero between calls): big masks
// pay for it once.
void floodRegion(ByteMask& mask, int32_t x, int32_t y, const std::function<bool(uint8_t)>& inside,
                 const std::function<void(int32_t, int32_t)>& visit, std::vector<uint8_t>& seen);

// Pixel under a relative point (floor(rx × w), floor(ry × h), clamped to the mask).
struct PixelPoint {
  int32_t x = 0, y = 0;
};
[[nodiscard]] PixelPoint pixelAt(double rx, double ry, int32_t width, int32_t height);

}  // namespace kp
