/*
 * Checks the PNG signature and that the first chunk is a 13-byte IHDR, reads width, height and an
 * alpha flag from it, then walks the following chunks for tRNS and a metre-based pHYs. The walk
 * stops at the first IDAT or IEND, or at a chunk whose data runs past the given bytes. The writer
 * calls it on the header it wrote, to check that header.
 */
#include "engine/encode/png_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/encode/png_chunk.h"

namespace kp {

std::optional<PngHeader> readPngHeader(std::span<const uint8_t> bytes) {
  // 33 bytes is the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC.
  if (bytes.size() < 33 || !std::equal(png::kSignature.begin(), png::kSignature.end(), bytes.begin()))
    return std::nullopt;
  const uint8_t* p = bytes.data();
  if (png::readU32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
  PngHeader h;
  h.width = png::readU32(p + 16);
  h.height = png::readU32(p + 20);
  const uint8_t colourType = p[25];
  h.hasAlpha = colourType == 4 || colourType == 6;
  const int64_t total = static_cast<int64_t>(bytes.size());
  // Each chunk is 4 bytes of length, 4 of type, its data and a 4-byte CRC, so at least 8 bytes are
  // needed to read the length and type.
  for (int64_t at = 33; total - at >= 8;) {
    const int64_t length = png::readU32(p + at);
    const uint8_t* type = p + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (length > total - at - 12) break;  // the rest lies beyond the bytes given
    if (std::memcmp(type, "tRNS", 4) == 0) h.hasAlpha = true;
    // In pHYs data the x pixels per metre come first, then y, then the unit byte, which sits at at
    // + 16; unit 1 is metres. Only x is used: 11811 * 0.0254 = 299.9994, which rounds to 300.
    if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && p[at + 16] == 1)
      h.dpi = static_cast<int32_t>(std::floor(png::readU32(p + at + 8) * 0.0254 + 0.5));
    at += length + 12;
  }
  return h;
}

}  // namespace kp
