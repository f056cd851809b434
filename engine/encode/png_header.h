// Reads what a PNG file says about itself from its first bytes (256 are plenty for files written
// here): size, whether it has transparency, and its DPI. Used to prove a written file and when
// importing. Chunks are read until the first IDAT or IEND; nothing past them is needed.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace kp {

struct PngHeader {
  int64_t width = 0, height = 0;
  bool hasAlpha = false;  // colour type 4 or 6, or a tRNS chunk
  int32_t dpi = 0;        // round(pixels per metre * 0.0254) from a pHYs in metres; 0 when none
  bool operator==(const PngHeader&) const = default;
};

// None when the bytes are not a PNG, are shorter than 33 bytes, or do not start with IHDR.
[[nodiscard]] std::optional<PngHeader> readPngHeader(std::span<const uint8_t> firstBytes);

}  // namespace kp
