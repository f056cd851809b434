/*
 * Reads the EXIF orientation of a JPEG and remaps pixels to their display orientation.
 * jpegOrientation walks marker segments until SOS or EOI, bounding every read by the segment end.
 * applyOrientation fills each displayed pixel from its stored position.
 */
#include "engine/imaging/exif_orientation.h"

#include <cstring>

namespace kp {

int32_t jpegOrientation(std::span<const uint8_t> b) {
  const auto n = static_cast<int64_t>(b.size());
  if (n < 4 || b[0] != 0xff || b[1] != 0xd8) return 1;
  auto be16 = [&](int64_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; };
  // A segment's length counts itself but not the marker, so the next segment starts at at + 2 +
  // length.
  for (int64_t at = 2; at + 4 <= n && b[at] == 0xff;) {
    const uint32_t marker = b[at + 1];
    const int64_t length = be16(at + 2), end = at + 2 + length;
    if (marker == 0xda || marker == 0xd9 || length < 2 || end > n) return 1;
    // The TIFF header sits 10 bytes in: 2 for the marker, 2 for the length, then 6 for Exif\0\0.
    const int64_t tiff = at + 10;
    if (marker == 0xe1 && tiff + 8 <= end && std::memcmp(&b[at + 4], "Exif\0\0", 6) == 0) {
      const bool little = b[tiff] == 'I' && b[tiff + 1] == 'I';
      if (!little && !(b[tiff] == 'M' && b[tiff + 1] == 'M')) return 1;
      auto u16 = [&](int64_t p) { return little ? uint32_t{b[p]} | uint32_t{b[p + 1]} << 8 : be16(p); };
      auto u32 = [&](int64_t p) { return little ? u16(p) | u16(p + 2) << 16 : u16(p) << 16 | u16(p + 2); };
      // IFD offsets are relative to the TIFF header, not to the file.
      const int64_t ifd = tiff + u32(tiff + 4);
      if (ifd + 2 > end) return 1;
      const int64_t count = u16(ifd);
      for (int64_t k = 0; k < count && ifd + 2 + 12 * (k + 1) <= end; ++k) {
        const int64_t e = ifd + 2 + 12 * k;
        if (u16(e) != 0x0112) continue;
        const uint32_t value = u16(e + 8);
        // Only the first orientation entry decides. Its value counts only when its type is 3
        // (SHORT) and it lies in 1..8; otherwise the result is 1.
        return u16(e + 2) == 3 && value >= 1 && value <= 8 ? static_cast<int32_t>(value) : 1;
      }
      return 1;
    }
    at = end;
  }
  return 1;
}

Raster applyOrientation(RasterView src, int32_t orientation) {
  const int32_t w = src.width, h = src.height;
  const bool swap = orientation >= 5 && orientation <= 8;
  Raster out(swap ? h : w, swap ? w : h);
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      // For example, with orientation 6 and w=3, h=2, out is 2 × 3 and out(0,0) reads src(0,1).
      int32_t sx = x, sy = y;  // where the displayed pixel (x, y) is stored
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
        default: break;
      }
      std::memcpy(out.pixel(x, y), src.pixel(sx, sy), 4);
    }
  }
  return out;
}

}  // namespace kp
