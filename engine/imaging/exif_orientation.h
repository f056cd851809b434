// The EXIF orientation of a JPEG and its application, so the command line shows a phone photo the way
// the browser's decoder does in the studio (rotated and mirrored as the camera recorded).
#pragma once
#include <cstdint>
#include <span>

#include "engine/core/raster.h"

namespace kp {

// The orientation tag (1..8) of IFD0 in the first Exif APP1 segment; 1 when absent, malformed or not
// a JPEG. Every offset is checked against the bytes given.
[[nodiscard]] int32_t jpegOrientation(std::span<const uint8_t> file);

// `src` turned to its display orientation: 2 mirrors, 3 turns 180°, 4 flips, 5 transposes, 6 turns 90°
// clockwise, 7 transverses, 8 turns 90° counter-clockwise (5 to 8 swap width and height); others copy.
[[nodiscard]] Raster applyOrientation(RasterView src, int32_t orientation);

}  // namespace kp
