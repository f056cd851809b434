/*
 * Builds minimal PNG, JPEG, WebP and GIF files byte by byte in memory and checks the header reader
 * against them; each builder takes its dimensions from its arguments. The fixture table pairs each
 * file with the header expected from it. The tests read the fixtures whole and cut them short.
 * They also walk a JPEG whose metadata outgrows 64 KiB in probing rounds, flip single bytes so
 * headers lie, and check the decode budget.
 */
#include "engine/imaging/image_header.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/error.h"
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using kp::ImageFormat;
using kp::ImageHeader;

void put(Bytes& b, std::initializer_list<int> v) {
  for (const int x : v) b.push_back(static_cast<uint8_t>(x));
}
void putText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void putBe16(Bytes& b, uint32_t v) { put(b, {int(v >> 8 & 255), int(v & 255)}); }
void putBe32(Bytes& b, uint32_t v) { putBe16(b, v >> 16), putBe16(b, v & 0xffff); }
void putLe16(Bytes& b, uint32_t v) { put(b, {int(v & 255), int(v >> 8 & 255)}); }
void putLe24(Bytes& b, uint32_t v) { putLe16(b, v & 0xffff), put(b, {int(v >> 16 & 255)}); }
void putLe32(Bytes& b, uint32_t v) { putLe16(b, v & 0xffff), putLe16(b, v >> 16); }

// Bitwise CRC-32: the register starts at all ones and is inverted at the end. 0u - (c & 1) is all
// ones only when the low bit is set, so the polynomial is XORed in without a branch.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

Bytes png(uint32_t w, uint32_t h, int depth = 8, int colourType = 6) {
  Bytes b;
  put(b, {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a});
  putBe32(b, 13);
  putText(b, "IHDR");
  putBe32(b, w), putBe32(b, h), put(b, {depth, colourType, 0, 0, 0});
  // The CRC starts at offset 12, past the 8-byte signature and the 4-byte length, and covers the 4
  // type bytes plus the 13 data bytes.
  putBe32(b, crc32(b.data() + 12, 17));
  putBe32(b, 0), putText(b, "IEND"), putBe32(b, crc32(b.data() + b.size() - 4, 4));
  return b;
}

// SOI, a JFIF APP0, `fillerSegments` APP1 segments of `fillerBytes` each, then a baseline frame header.
Bytes jpeg(uint32_t w, uint32_t h, int fillerSegments = 0, uint32_t fillerBytes = 0, int sof = 0xc0) {
  Bytes b;
  put(b, {0xff, 0xd8, 0xff, 0xe0, 0, 16});
  putText(b, "JFIF");
  put(b, {0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  for (int s = 0; s < fillerSegments; ++s) {
    put(b, {0xff, 0xe1});
    putBe16(b, fillerBytes + 2);
    b.resize(b.size() + fillerBytes, 0x45);
  }
  put(b, {0xff, sof, 0, 17, 8});
  putBe16(b, h), putBe16(b, w);
  put(b, {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  put(b, {0xff, 0xd9});
  return b;
}

Bytes riff(const std::string& fourcc, const Bytes& chunk) {
  Bytes b;
  putText(b, "RIFF");
  putLe32(b, static_cast<uint32_t>(12 + chunk.size()));
  putText(b, "WEBP");
  putText(b, fourcc);
  putLe32(b, static_cast<uint32_t>(chunk.size()));
  b.insert(b.end(), chunk.begin(), chunk.end());
  return b;
}

Bytes webpLossy(uint32_t w, uint32_t h) {
  Bytes c;
  put(c, {0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a});  // key frame, shown; start code
  putLe16(c, w), putLe16(c, h);
  c.resize(16, 0);
  return riff("VP8 ", c);
}

Bytes webpLossless(uint32_t w, uint32_t h) {
  Bytes c{0x2f};
  // Width and height, each less one, fill 14-bit fields, so 16384 is the widest size this fixture
  // can express.
  putLe32(c, (w - 1) | (h - 1) << 14 | 1u << 28);
  c.resize(10, 0);
  return riff("VP8L", c);
}

Bytes webpExtended(uint32_t w, uint32_t h) {
  Bytes c{0x10, 0, 0, 0};
  putLe24(c, w - 1), putLe24(c, h - 1);
  return riff("VP8X", c);
}

// Global colour table of 4 entries, a comment extension, then the first image descriptor at (left, top).
Bytes gif(uint32_t screenW, uint32_t screenH, uint32_t left, uint32_t top, uint32_t w, uint32_t h) {
  Bytes b;
  putText(b, "GIF89a");
  putLe16(b, screenW), putLe16(b, screenH), put(b, {0x81, 0, 0});
  b.resize(b.size() + 12, 0x33);
  put(b, {0x21, 0xfe, 3, 'a', 'b', 'c', 2, 'd', 'e', 0});
  put(b, {0x2c});
  putLe16(b, left), putLe16(b, top), putLe16(b, w), putLe16(b, h), put(b, {0});
  put(b, {2, 2, 0x4c, 0x01, 0, 0x3b});
  return b;
}

struct Fixture {
  const char* name;
  Bytes bytes;
  ImageHeader expected;
};

std::vector<Fixture> fixtures() {
  // GIF sizes are the screen grown to hold the first frame: a 40×30 frame at (90, 70) on a 100×80
  // screen gives max(100, 90 + 40) = 130 by max(80, 70 + 30) = 100.
  return {
      {"png", png(640, 480), {ImageFormat::png, 640, 480}},
      {"png 16-bit grey", png(1, 70000, 16, 0), {ImageFormat::png, 1, 70000}},
      {"jpeg", jpeg(1920, 1080), {ImageFormat::jpeg, 1920, 1080}},
      {"jpeg progressive", jpeg(33, 65535, 1, 300, 0xc2), {ImageFormat::jpeg, 33, 65535}},
      {"webp lossy", webpLossy(320, 200), {ImageFormat::webp, 320, 200}},
      {"webp lossless", webpLossless(16384, 3), {ImageFormat::webp, 16384, 3}},
      {"webp extended", webpExtended(5000, 7000), {ImageFormat::webp, 5000, 7000}},
      {"gif", gif(100, 80, 10, 5, 20, 30), {ImageFormat::gif, 100, 80}},
      {"gif frame past the screen", gif(100, 80, 90, 70, 40, 30), {ImageFormat::gif, 130, 100}},
  };
}

// Only a UserError carrying exactly the unreadable-image message passes; any other exception type
// escapes the catch and fails the test.
void expectUnreadable(const Bytes& bytes, const std::string& what) {
  try {
    (void)kp::readImageHeader(bytes);
    ADD_FAILURE() << what << ": accepted";
  } catch (const kp::UserError& e) {
    EXPECT_STREQ(e.what(), kp::kUnreadableImageMessage) << what;
  }
}

TEST(ImageHeader, ReadsEveryFormat) {
  for (const Fixture& f : fixtures()) EXPECT_EQ(kp::readImageHeader(f.bytes), f.expected) << f.name;
}

TEST(ImageHeader, TruncatedFilesAreRefusedAndShortPrefixesAskForMore) {
  for (const Fixture& f : fixtures()) {
    // Walking down from the whole length, needed stops where a prefix one byte shorter no longer
    // yields a header.
    size_t needed = f.bytes.size();  // the shortest prefix that holds the header
    while (needed > 0 && kp::probeImageHeader(std::span(f.bytes.data(), needed - 1), int64_t(f.bytes.size())).header)
      --needed;
    // Every shorter prefix, the empty one included, must be refused when read as a whole file.
    // Probing it with the true file size must instead ask for more bytes that still fit inside the
    // file.
    for (size_t n = 0; n < needed; ++n) {
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + n);
      expectUnreadable(cut, std::string(f.name) + " cut at " + std::to_string(n));
      const kp::HeaderProbe probe = kp::probeImageHeader(cut, int64_t(f.bytes.size()));
      ASSERT_FALSE(probe.header) << f.name;
      EXPECT_GT(probe.needBytes, int64_t(n)) << f.name;
      EXPECT_LE(probe.needBytes, int64_t(f.bytes.size())) << f.name;
    }
  }
}

TEST(ImageHeader, JpegMetadataPastTheFirstBytesIsReachedInRounds) {
  // Three APP1 segments of 65000 bytes each (length field 65002, still within 16 bits) push the
  // frame header past 195000 bytes, beyond the first 64 KiB.
  const Bytes file = jpeg(4000, 3000, 3, 65000);
  int64_t have = 64 * 1024;
  int rounds = 0;
  kp::HeaderProbe probe;
  while (!(probe = kp::probeImageHeader(std::span(file.data(), size_t(have)), int64_t(file.size()))).header) {
    // Each round must ask for more than it already had, and fewer than four rounds are allowed, so
    // a probe that stalls fails the test instead of looping.
    ASSERT_GT(probe.needBytes, have);
    have = probe.needBytes;
    ASSERT_LT(++rounds, 4);
  }
  EXPECT_EQ(*probe.header, (ImageHeader{ImageFormat::jpeg, 4000, 3000}));
}

TEST(ImageHeader, LyingOrMalformedHeadersAreRefused) {
  Bytes badCrc = png(10, 10);
  // Offset 29 is the first CRC byte of IHDR: 8 signature + 4 length + 4 type + 13 data bytes.
  badCrc[29] ^= 1;
  Bytes zeroWidth = png(0, 10);
  Bytes badDepth = png(10, 10, 16, 3);
  Bytes segmentPastEnd = jpeg(10, 10);
  segmentPastEnd[4] = 0x7f;  // APP0 claims 32 KiB in a tiny file
  Bytes scanFirst = jpeg(10, 10);
  // Offset 21 comes after SOI (2 bytes), the APP0 marker (2), APP0's 16 counted bytes and the 0xff
  // that opens the frame marker.
  scanFirst[21] = 0xda;  // a scan before any frame header
  Bytes riffTooLong = webpLossy(10, 10);
  // This file is 36 bytes long with a RIFF size of 28; setting the size's second byte raises it to
  // 4124.
  riffTooLong[5] = 0x10;
  Bytes notKeyFrame = webpLossy(10, 10);
  // Offset 20 is the first VP8 payload byte, after 12 RIFF bytes and 8 chunk-header bytes; setting
  // its low bit marks a frame that is not a key frame.
  notKeyFrame[20] |= 1;
  Bytes noFrame = gif(10, 10, 0, 0, 1, 1);
  // Offset 25 lies past the 6 signature bytes, the 7 screen-descriptor bytes and the 12-byte
  // colour table.
  noFrame[25] = 0x3b;  // trailer where the comment extension starts
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"png crc", badCrc},           {"png zero width", zeroWidth},     {"png depth", badDepth},
      {"jpeg length", segmentPastEnd}, {"jpeg scan first", scanFirst}, {"riff size", riffTooLong},
      {"vp8 inter frame", notKeyFrame}, {"gif without frame", noFrame}, {"gif zero frame", gif(0, 0, 0, 0, 0, 0)},
      {"text", Bytes{'<', 's', 'v', 'g', ' ', 'x', 'm', 'l', 'n', 's', '=', '"', 'h'}},
      {"empty", Bytes{}},
  };
  for (const auto& [name, bytes] : cases) expectUnreadable(bytes, name);
}

TEST(ImageHeader, DecodeBudgetRefusesHugeImagesWithTheirSize) {
  // 10000 × 10000 equals kMaxDecodePixels, so the limit itself passes. The 30000 × 30000 header,
  // 900 million pixels, fits in a 45-byte PNG.
  EXPECT_NO_THROW(kp::checkDecodeBudget({ImageFormat::png, 10000, 10000}));
  try {
    kp::checkDecodeBudget(kp::readImageHeader(png(30000, 30000)));
    ADD_FAILURE() << "accepted";
  } catch (const kp::UserError& e) {
    EXPECT_STREQ(e.what(), "Imagem grande demais: 30000 × 30000 px. O limite é de 100 megapixels.");
  }
}

}  // namespace
