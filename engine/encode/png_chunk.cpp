/*
 * Builds PNG chunks: the framing of length, type, data and CRC, and from it the pHYs chunk.
 */
#include "engine/encode/png_chunk.h"

#include "engine/encode/crc32.h"

namespace kp::png {

void appendChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  const size_t at = out.size();
  out.resize(at + 8);
  putU32(out.data() + at, static_cast<uint32_t>(data.size()));
  for (int k = 0; k < 4; ++k) out[at + 4 + k] = static_cast<uint8_t>(type[k]);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers type and data only, starting at at + 4, so the length field stays out.
  const uint32_t crc = crc32(std::span(out).subspan(at + 4));
  out.resize(out.size() + 4);
  putU32(out.data() + out.size() - 4, crc);
}

std::vector<uint8_t> physChunk(uint32_t pixelsPerMetre) {
  uint8_t data[9];
  putU32(data, pixelsPerMetre);
  putU32(data + 4, pixelsPerMetre);
  // Unit byte 1 means metre; 12 framing bytes plus 9 data bytes give 21.
  data[8] = 1;
  std::vector<uint8_t> out;
  appendChunk(out, "pHYs", data);
  return out;
}

}  // namespace kp::png
