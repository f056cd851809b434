/*
 * Builds minimal PNG and JPEG byte streams plus literal GIF and WebP buffers. It checks
 * fileIsWhole against a table of whole, cut and under-filled files, and checks that checkWholeFile
 * throws for each file judged not whole.
 */
#include "engine/imaging/whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/error.h"
#include <vector>

namespace kp {
namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& b, std::initializer_list<uint32_t> values) {
  for (uint32_t v : values) b.push_back(static_cast<uint8_t>(v));
}

void be32(Bytes& b, uint32_t v) { append(b, {v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255}); }

// Chunk data is a repeated filler byte, since the check looks only at lengths and types.
void chunk(Bytes& b, const char* type, uint32_t length) {
  be32(b, length);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(type[i]));
  b.insert(b.end(), length, 0x55);
  be32(b, 0);  // CRC: not looked at here
}

// A PNG of `w` × `h` RGBA pixels with `dataBytes` of image data; IEND unless `cut`.
Bytes png(uint32_t w, uint32_t h, uint32_t dataBytes, bool end = true) {
  Bytes b{0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  be32(b, 13);
  append(b, {'I', 'H', 'D', 'R'});
  be32(b, w);
  be32(b, h);
  // Bit depth 8 and colour type 6 (RGBA) land at offsets 24 and 25, where pngRawBytes reads them.
  append(b, {8, 6, 0, 0, 0});
  // IHDR CRC, left zero like every other chunk here.
  be32(b, 0);
  if (dataBytes > 0) chunk(b, "IDAT", dataBytes);
  if (end) chunk(b, "IEND", 0);
  return b;
}

// SOI, a frame header of `marker` (0xc0 baseline, 0xc2 progressive, 0xc9 arithmetic), a scan of
// `scanBytes` and, unless cut, the end-of-image marker.
Bytes jpeg(uint32_t marker, uint32_t w, uint32_t h, uint32_t scanBytes, bool end = true) {
  Bytes b;
  // SOI, then a one-component frame header at offset 2, where jpegFrameMarker meets it first.
  append(b, {0xff, 0xd8, 0xff, marker, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0});
  append(b, {0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0});
  b.insert(b.end(), scanBytes, 0x2a);
  if (end) append(b, {0xff, 0xd9});
  return b;
}

TEST(WholeFile, StructureAndCoverageTable) {
  struct Case {
    std::string name;
    ImageHeader header;
    Bytes file;
    bool whole;
  };
  const ImageHeader png64{ImageFormat::png, 64, 64}, pngHuge{ImageFormat::png, 10000, 10000};
  const ImageHeader jpg64{ImageFormat::jpeg, 64, 64}, jpgHuge{ImageFormat::jpeg, 10000, 10000};
  // Dropping 200 bytes removes IEND and leaves the IDAT length pointing past the end, so the chunk
  // walk fails.
  Bytes cutPng = png(64, 64, 400);
  cutPng.resize(cutPng.size() - 200);
  Bytes gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
  Bytes webp{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P'};
  // A RIFF size of 40 plus 8 header bytes needs 48 bytes; the cut case keeps only 40.
  webp.resize(48, 0);
  // 10000×10000 RGBA declares 10000·40001 = 400010000 raw bytes. 400000·1032 + 64 = 412800064
  // covers that, but 1000 bytes of data do not.
  const std::vector<Case> cases{
      {"png", png64, png(64, 64, 400), true},
      {"png without IEND", png64, png(64, 64, 400, false), false},
      {"png cut in its data", png64, cutPng, false},
      {"png without data", png64, png(64, 64, 0), false},
      {"png: 400 MB declared, 1 kB of data", pngHuge, png(10000, 10000, 1000), false},
      {"png: 400 MB declared, at the deflate bound", pngHuge, png(10000, 10000, 400000), true},
      {"jpeg", jpg64, jpeg(0xc0, 64, 64, 300), true},
      {"jpeg cut (no end marker)", jpg64, jpeg(0xc0, 64, 64, 300, false), false},
      {"jpeg trailer after the end", jpg64, [] { Bytes b = jpeg(0xc0, 64, 64, 300); b.resize(b.size() + 9, 0); return b; }(), true},
      {"jpeg: 100 MP declared in 2 kB", jpgHuge, jpeg(0xc0, 10000, 10000, 2000), false},
      {"progressive jpeg: 100 MP in 2 kB", jpgHuge, jpeg(0xc2, 10000, 10000, 2000), false},
      {"jpeg: 100 MP in 60 kB", jpgHuge, jpeg(0xc0, 10000, 10000, 60000), true},
      {"arithmetic jpeg: 100 MP in 2 kB", jpgHuge, jpeg(0xc9, 10000, 10000, 2000), true},
      {"gif", {ImageFormat::gif, 1, 1}, gif, true},
      {"gif cut", {ImageFormat::gif, 1, 1}, Bytes(gif.begin(), gif.begin() + 24), false},
      {"webp", {ImageFormat::webp, 1, 1}, webp, true},
      {"webp cut", {ImageFormat::webp, 1, 1}, Bytes(webp.begin(), webp.begin() + 40), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileIsWhole(c.header, c.file), c.whole) << c.name;
    // Only files judged not whole are expected to throw.
    if (!c.whole) EXPECT_THROW(checkWholeFile(c.header, c.file), UserError) << c.name;
  }
}

}  // namespace
}  // namespace kp
