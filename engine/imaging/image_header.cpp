#include "engine/imaging/image_header.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/error.h"

namespace kp {
namespace {

[[noreturn]] void unreadable() { throw UserError(kUnreadableImageMessage); }

// The bytes at hand: a prefix of a file whose whole size is known. `has(end)` answers whether bytes
// [0, end) are present; a range past the end of the file means a truncated or lying header.
class Prefix {
 public:
  Prefix(std::span<const uint8_t> bytes, int64_t fileSize)
      : b_(bytes), fileSize_(std::max<int64_t>(fileSize, static_cast<int64_t>(bytes.size()))) {}

  [[nodiscard]] bool has(int64_t end) {
    if (end <= size()) return true;
    if (end > fileSize_) unreadable();
    need_ = std::max(need_, end);
    return false;
  }
  [[nodiscard]] int64_t size() const { return static_cast<int64_t>(b_.size()); }
  [[nodiscard]] int64_t fileSize() const { return fileSize_; }
  [[nodiscard]] int64_t need() const { return need_; }
  [[nodiscard]] uint32_t u8(int64_t at) const { return b_[static_cast<size_t>(at)]; }
  [[nodiscard]] uint32_t be16(int64_t at) const { return u8(at) << 8 | u8(at + 1); }
  [[nodiscard]] uint32_t be32(int64_t at) const { return be16(at) << 16 | be16(at + 2); }
  [[nodiscard]] uint32_t le16(int64_t at) const { return u8(at) | u8(at + 1) << 8; }
  [[nodiscard]] uint32_t le24(int64_t at) const { return le16(at) | u8(at + 2) << 16; }
  [[nodiscard]] uint32_t le32(int64_t at) const { return le24(at) | u8(at + 3) << 24; }
  [[nodiscard]] bool startsWith(int64_t at, std::string_view s) const {
    return at + static_cast<int64_t>(s.size()) <= size() &&
           std::equal(s.begin(), s.end(), b_.begin() + at, [](char c, uint8_t v) { return uint8_t(c) == v; });
  }
  [[nodiscard]] std::span<const uint8_t> bytes(int64_t at, int64_t n) const {
    return b_.subspan(static_cast<size_t>(at), static_cast<size_t>(n));
  }

 private:
  std::span<const uint8_t> b_;
  int64_t fileSize_;
  int64_t need_ = 0;
};

ImageHeader checkedHeader(ImageFormat format, int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) unreadable();
  return {format, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xffffffffu;
  for (const uint8_t v : bytes) {
    c ^= v;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return c ^ 0xffffffffu;
}

// Signature, then IHDR as the first chunk: length 13, a valid depth/colour pair, its CRC.
std::optional<ImageHeader> readPng(Prefix& p) {
  if (!p.has(33)) return std::nullopt;
  if (p.be32(8) != 13 || !p.startsWith(12, "IHDR") || crc32(p.bytes(12, 17)) != p.be32(29)) unreadable();
  const uint32_t depth = p.u8(24), colourType = p.u8(25);
  const bool validDepth = (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                          (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                          ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
  if (!validDepth) unreadable();
  return checkedHeader(ImageFormat::png, p.be32(16), p.be32(20));
}

bool isStartOfFrame(uint32_t marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Markers walked from SOI to the first SOFn; bytes between segments that are not a marker are skipped
// as the decoder does. SOS or EOI before any frame header: not an image.
std::optional<ImageHeader> readJpeg(Prefix& p) {
  int64_t at = 2;
  for (;;) {
    if (!p.has(at + 2)) return std::nullopt;
    if (p.u8(at) != 0xff || p.u8(at + 1) == 0xff) {
      ++at;
      continue;
    }
    const uint32_t marker = p.u8(at + 1);
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0x00 || marker == 0xd8 || marker == 0xd9 || marker == 0xda) unreadable();
    if (!p.has(at + 4)) return std::nullopt;
    const int64_t length = p.be16(at + 2), end = at + 2 + length;
    if (length < 2 || end > p.fileSize()) unreadable();
    if (isStartOfFrame(marker)) {
      if (length < 8) unreadable();
      if (!p.has(at + 9)) return std::nullopt;
      return checkedHeader(ImageFormat::jpeg, p.be16(at + 7), p.be16(at + 5));
    }
    at = end;
  }
}

// RIFF container whose first chunk is VP8 (lossy key frame), VP8L (lossless) or VP8X (extended canvas).
std::optional<ImageHeader> readWebp(Prefix& p) {
  if (!p.has(30)) return std::nullopt;
  const int64_t riffEnd = int64_t{p.le32(4)} + 8;
  const int64_t chunkSize = p.le32(16), chunkEnd = 20 + chunkSize;
  if (riffEnd > p.fileSize() || riffEnd < 20 || chunkEnd > riffEnd) unreadable();
  if (p.startsWith(12, "VP8 ")) {
    const bool keyFrame = (p.u8(20) & 1) == 0;
    if (chunkSize < 10 || !keyFrame || p.u8(23) != 0x9d || p.u8(24) != 0x01 || p.u8(25) != 0x2a) unreadable();
    return checkedHeader(ImageFormat::webp, p.le16(26) & 0x3fff, p.le16(28) & 0x3fff);
  }
  if (p.startsWith(12, "VP8L")) {
    const uint32_t bits = p.le32(21);
    if (chunkSize < 5 || p.u8(20) != 0x2f || (bits >> 29) != 0) unreadable();
    return checkedHeader(ImageFormat::webp, (bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
  }
  if (p.startsWith(12, "VP8X")) {
    if (chunkSize < 10) unreadable();
    return checkedHeader(ImageFormat::webp, int64_t{p.le24(24)} + 1, int64_t{p.le24(27)} + 1);
  }
  unreadable();
}

// The logical screen, grown to hold the first frame (as browsers show a first frame that overflows it).
std::optional<ImageHeader> readGif(Prefix& p) {
  if (!p.has(13)) return std::nullopt;
  const int64_t screenWidth = p.le16(6), screenHeight = p.le16(8);
  const uint32_t flags = p.u8(10);
  int64_t at = 13 + ((flags & 0x80) ? 3 * (int64_t{2} << (flags & 7)) : 0);
  for (;;) {
    if (!p.has(at + 1)) return std::nullopt;
    const uint32_t block = p.u8(at);
    if (block == 0x2c) {
      if (!p.has(at + 10)) return std::nullopt;
      const int64_t left = p.le16(at + 1), top = p.le16(at + 3), w = p.le16(at + 5), h = p.le16(at + 7);
      if (w < 1 || h < 1) unreadable();
      return checkedHeader(ImageFormat::gif, std::max(screenWidth, left + w), std::max(screenHeight, top + h));
    }
    if (block != 0x21) unreadable();  // trailer or garbage before the first frame
    at += 2;                          // introducer and label, then data sub-blocks up to an empty one
    for (;;) {
      if (!p.has(at + 1)) return std::nullopt;
      const int64_t n = p.u8(at);
      at += 1 + n;
      if (n == 0) break;
    }
  }
}

}  // namespace

HeaderProbe probeImageHeader(std::span<const uint8_t> prefix, int64_t fileSize) {
  Prefix p(prefix, fileSize);
  std::optional<ImageHeader> header;
  if (!p.has(12)) {
    // Too short to tell the format apart: ask for the start of the file.
  } else if (p.startsWith(0, "\x89PNG\r\n\x1a\n")) {
    header = readPng(p);
  } else if (p.u8(0) == 0xff && p.u8(1) == 0xd8 && p.u8(2) == 0xff) {
    header = readJpeg(p);
  } else if (p.startsWith(0, "RIFF") && p.startsWith(8, "WEBP")) {
    header = readWebp(p);
  } else if (p.startsWith(0, "GIF87a") || p.startsWith(0, "GIF89a")) {
    header = readGif(p);
  } else {
    unreadable();
  }
  if (header) return {header, 0};
  // Ask for at least twice as much, so a long chain of metadata segments takes few rounds.
  return {std::nullopt, std::min(p.fileSize(), std::max(p.need(), 2 * std::max<int64_t>(p.size(), 64 * 1024)))};
}

ImageHeader readImageHeader(std::span<const uint8_t> file) {
  const HeaderProbe probe = probeImageHeader(file, static_cast<int64_t>(file.size()));
  if (!probe.header) unreadable();  // cannot happen: every byte of the file was at hand
  return *probe.header;
}

void checkDecodeBudget(const ImageHeader& header) {
  if (int64_t{header.width} * header.height <= kMaxDecodePixels) return;
  throw UserError("Imagem grande demais: " + std::to_string(header.width) + " × " + std::to_string(header.height) +
                  " px. O limite é de " + std::to_string(kMaxDecodePixels / 1'000'000) + " megapixels.");
}

const char* formatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return "png";
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::webp: return "webp";
    case ImageFormat::gif: return "gif";
  }
  return "";
}

}  // namespace kp
