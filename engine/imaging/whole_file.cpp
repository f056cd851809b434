/*
 * Implements the per-format wholeness rules. PNG walks the chunk list to IEND and weighs the image
 * data against the raw size the header declares. JPEG needs an end-of-image marker and, for
 * Huffman-coded frames, a minimum size per 16×16 block. GIF needs a trailer byte near the end, and
 * WebP compares the RIFF size with the buffer.
 */
#include "engine/imaging/whole_file.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"

namespace kp {
namespace {

uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Bytes of the filtered image data a PNG's IHDR declares (non-interlaced layout: one filter byte
// per row, then the packed samples).
double pngRawBytes(const ImageHeader& h, std::span<const uint8_t> b) {
  // Bit depth and colour type sit at offsets 24 and 25 of the IHDR; fileIsWhole requires 33 bytes
  // first. For 64×64 with type 6 and depth 8: 64·(1 + 256) = 16448 bytes.
  const uint32_t depth = b[24], colourType = b[25];
  const uint32_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const double rowBytes = std::ceil(double(h.width) * channels * depth / 8);
  return double(h.height) * (1 + rowBytes);
}

bool pngIsWhole(const ImageHeader& h, std::span<const uint8_t> b) {
  double dataBytes = 0;
  bool sawData = false;
  // Chunks start after the 8-byte signature and each takes 12 bytes plus its data. For example,
  // 400 bytes of IDAT give 400·1032 + 64 = 412864, which is at least 16448.
  for (size_t i = 8; i + 12 <= b.size();) {
    const uint64_t length = be32(b, i);
    // The loop guarantees i + 12 <= size, so the subtraction cannot wrap, and a length running
    // past the buffer fails here.
    if (length > b.size() - i - 12) return false;
    const bool data = b[i + 4] == 'I' && b[i + 5] == 'D' && b[i + 6] == 'A' && b[i + 7] == 'T';
    const bool end = b[i + 4] == 'I' && b[i + 5] == 'E' && b[i + 6] == 'N' && b[i + 7] == 'D';
    if (data) sawData = true, dataBytes += double(length);
    if (end) return sawData && dataBytes * 1032 + 64 >= pngRawBytes(h, b);
    i += 12 + length;
  }
  return false;
}

// The frame type of a JPEG: the first start-of-frame marker after SOI (0 when none is found).
uint32_t jpegFrameMarker(std::span<const uint8_t> b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff || b[at + 1] == 0xff) {
      ++at;
      continue;
    }
    const uint32_t marker = b[at + 1];
    // TEM and restart markers carry no length field.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) return marker;
    if (marker == 0xda || marker == 0xd9) return 0;
    at += 2 + (size_t{b[at + 2]} << 8 | b[at + 3]);
  }
  return 0;
}

// The end-of-image marker must be present; trailers after it (some cameras add them) are allowed.
bool jpegIsWhole(const ImageHeader& h, std::span<const uint8_t> b) {
  bool ended = false;
  // Searches backward for 0xff 0xd9, so trailing bytes after it are allowed; the scan stops at
  // index 3 and never inspects SOI.
  for (size_t i = b.size(); i-- > 3 && !ended;) ended = b[i - 1] == 0xff && b[i] == 0xd9;
  if (!ended) return false;
  const bool arithmetic = jpegFrameMarker(b) >= 0xc9;
  const double blocks = std::ceil(h.width / 16.0) * std::ceil(h.height / 16.0);
  // For 10000×10000 there are 625·625 = 390625 blocks. 2000 bytes are 16000 bits, too few; 60000
  // bytes are 480000 bits, enough.
  return arithmetic || double(b.size()) * 8 >= blocks;
}

bool gifIsWhole(std::span<const uint8_t> b) {
  const auto tail = b.subspan(b.size() - std::min<size_t>(b.size(), 16));
  return std::find(tail.begin(), tail.end(), 0x3b) != tail.end();
}

bool webpIsWhole(std::span<const uint8_t> b) {
  if (b.size() < 12) return false;
  const uint64_t riff = uint64_t{b[4]} | uint64_t{b[5]} << 8 | uint64_t{b[6]} << 16 | uint64_t{b[7]} << 24;
  return riff + 8 <= b.size();
}

}  // namespace

bool fileIsWhole(const ImageHeader& header, std::span<const uint8_t> file) {
  switch (header.format) {
    case ImageFormat::png: return file.size() >= 33 && pngIsWhole(header, file);
    case ImageFormat::jpeg: return jpegIsWhole(header, file);
    case ImageFormat::gif: return gifIsWhole(file);
    case ImageFormat::webp: return webpIsWhole(file);
  }
  return false;
}

void checkWholeFile(const ImageHeader& header, std::span<const uint8_t> file) {
  if (!fileIsWhole(header, file)) throw UserError(kUnreadableImageMessage);
}

}  // namespace kp
