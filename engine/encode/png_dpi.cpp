/*
 * Validates a PNG's chunk layout and rewrites its resolution. walkChunks records the offset and
 * size of each chunk from after the signature through IEND, throwing kNotPng on any inconsistency.
 * setPngDpi copies those chunks in order, skips every pHYs and inserts a fresh one after the first
 * chunk, which the walk has already forced to be a 13-byte IHDR.
 */
#include "engine/encode/png_dpi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/error.h"
#include "engine/encode/png_chunk.h"

namespace kp {
namespace {

constexpr const char* kNotPng = "não é um PNG";

struct ChunkSpan {
  int64_t offset = 0, size = 0;  // whole chunk: length, type, data, CRC
  bool isType(const uint8_t* png, const char* type) const { return std::memcmp(png + offset + 4, type, 4) == 0; }
};

// Every chunk from the signature to IEND, or a failure when the bytes do not hold together.
std::vector<ChunkSpan> walkChunks(std::span<const uint8_t> png) {
  // 33 bytes is the signature (8) plus a 25-byte IHDR chunk (12 framing bytes and 13 data bytes).
  if (png.size() < 33 || !std::equal(png::kSignature.begin(), png::kSignature.end(), png.begin()))
    throw UserError(kNotPng);
  std::vector<ChunkSpan> chunks;
  const int64_t total = static_cast<int64_t>(png.size());
  for (int64_t at = 8;;) {
    if (total - at < 12) throw UserError(kNotPng);
    const int64_t length = png::readU32(png.data() + at);
    // A length is checked against the bytes left after its own 12 framing bytes, in 64 bits so the
    // sum cannot wrap.
    if (length > png::kMaxChunkLength || length > total - at - 12) throw UserError(kNotPng);
    const ChunkSpan chunk{at, length + 12};
    if (chunks.empty() && !(chunk.isType(png.data(), "IHDR") && length == 13)) throw UserError(kNotPng);
    chunks.push_back(chunk);
    at += chunk.size;
    if (chunk.isType(png.data(), "IEND")) return chunks;
  }
}

}  // namespace

uint32_t pixelsPerMetre(double dpi) {
  const double ppm = std::floor(dpi / 0.0254 + 0.5);
  // Written as negated comparisons so that NaN fails both; 300 dpi gives 11811.02, which rounds to
  // 11811.
  if (!(dpi > 0) || !(ppm <= double(png::kMaxChunkLength))) throw UserError("DPI inválido para o PNG");
  return static_cast<uint32_t>(ppm);
}

std::vector<uint8_t> setPngDpi(std::span<const uint8_t> png, double dpi) {
  const std::vector<ChunkSpan> chunks = walkChunks(png);
  const std::vector<uint8_t> phys = png::physChunk(pixelsPerMetre(dpi));
  std::vector<uint8_t> out(png.begin(), png.begin() + 8);
  out.reserve(png.size() + phys.size());
  for (const ChunkSpan& c : chunks) {
    if (c.isType(png.data(), "pHYs")) continue;
    out.insert(out.end(), png.begin() + c.offset, png.begin() + c.offset + c.size);
    if (&c == &chunks.front()) out.insert(out.end(), phys.begin(), phys.end());
  }
  const int64_t tail = chunks.back().offset + chunks.back().size;
  out.insert(out.end(), png.begin() + tail, png.end());
  return out;
}

}  // namespace kp
