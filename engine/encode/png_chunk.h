// PNG chunk framing shared by the writer, the header reader and the DPI rewriter.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kp::png {

inline constexpr std::array<uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr int64_t kMaxChunkLength = 0x7FFFFFFF;

[[nodiscard]] inline uint32_t readU32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
inline void putU32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

// Length, type, data and the CRC-32 of type and data, appended to `out`.
void appendChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);
// The 21-byte pHYs chunk for `pixelsPerMetre` on both axes, unit metre.
[[nodiscard]] std::vector<uint8_t> physChunk(uint32_t pixelsPerMetre);

}  // namespace kp::png
