// Which pixels carry ink. On transparency, ink is what is at least half opaque; on an opaque image
// whose border is one uniform colour (a solid background), ink is what differs from that colour by
// more than 36 (sum of the absolute RGB differences), so the background counts as paper.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

struct AlphaCounts {
  int64_t transparent = 0;  // alpha 0
  int64_t semi = 0;         // alpha 1..254
  int64_t opaque = 0;       // alpha 255
  [[nodiscard]] bool hasTransparency() const { return transparent + semi > 0; }
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One byte per pixel, row-major, 1 = ink.
struct InkMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;
  int64_t inkCount = 0;
};

[[nodiscard]] AlphaCounts countAlpha(RasterView image);

// The border's colour when it is a solid background: samples every max(1, ⌊max(w, h) ÷ 200⌋) px
// along the four edges; at least 95 % must be opaque (alpha > 250) and at least 90 % of those
// within 36 of their per-channel median. Meant for images without transparency.
[[nodiscard]] std::optional<Rgb> solidBackground(RasterView image);

[[nodiscard]] InkMask inkMask(RasterView image, std::optional<Rgb> background);

}  // namespace kp
