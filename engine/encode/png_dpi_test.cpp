/*
 * Tests setPngDpi and pixelsPerMetre on PNGs made by encodePng. chunksOf splits a PNG into whole
 * chunks and join reassembles them after the signature, so the tests can reorder chunks, add tEXt
 * chunks or corrupt fields and then compare chunk by chunk. failureOf turns a thrown UserError
 * into its message and gives nullopt on success.
 */
#include "engine/encode/png_dpi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/error.h"
#include "engine/encode/png_chunk.h"
#include "engine/encode/png_header.h"
#include "engine/encode/png_writer.h"

namespace kp {
namespace {

std::vector<uint8_t> smallPng(double dpi) {
  // A 5 by 3 RGBA image: 60 bytes in rows of 20, which is the stride passed below.
  std::vector<uint8_t> px(5 * 3 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
  return encodePng({5, 3, PngColor::rgba, dpi}, {px, 3, 20});
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> bytes;  // the whole chunk, length to CRC
};

std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
  std::vector<Chunk> out;
  // Stops once fewer than 12 bytes remain, so a trailing byte after IEND is not read as a chunk.
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t n = png::readU32(png.data() + at) + 12;
    out.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8), {png.begin() + at, png.begin() + at + n}});
    at += n;
  }
  return out;
}

std::vector<uint8_t> join(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> out(png::kSignature.begin(), png::kSignature.end());
  for (const Chunk& c : chunks) out.insert(out.end(), c.bytes.begin(), c.bytes.end());
  return out;
}

Chunk textChunk(std::string_view text) {
  std::vector<uint8_t> bytes;
  png::appendChunk(bytes, "tEXt", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return {"tEXt", bytes};
}

std::optional<std::string> failureOf(const std::vector<uint8_t>& png, double dpi) {
  try {
    (void)setPngDpi(png, dpi);
    return std::nullopt;
  } catch (const UserError& e) {
    return e.what();
  }
}

TEST(PngDpi, PixelsPerMetre) {
  // 300 / 0.0254 = 11811.02; 254 dpi is exactly 10000 per metre.
  EXPECT_EQ(pixelsPerMetre(300), 11811u);
  EXPECT_EQ(pixelsPerMetre(72), 2835u);
  EXPECT_EQ(pixelsPerMetre(1200), 47244u);
  EXPECT_EQ(pixelsPerMetre(254), 10000u);
}

TEST(PngDpi, InsertsOrReplacesExactlyOnePhysAfterIhdr) {
  const std::vector<uint8_t> want = smallPng(300);
  EXPECT_EQ(setPngDpi(smallPng(0), 300), want);   // none: inserted
  EXPECT_EQ(setPngDpi(smallPng(72), 300), want);  // one: replaced
  EXPECT_EQ(readPngHeader(want)->dpi, 300);

  // Several pHYs anywhere are all dropped; every other chunk keeps its bytes and its place, and
  // bytes after IEND stay.
  std::vector<Chunk> c = chunksOf(smallPng(72));  // IHDR pHYs sRGB IDAT IEND
  const Chunk phys = c[1];
  // Two tEXt chunks and a second copy of pHYs are spread among the original chunks, with IEND
  // last.
  const std::vector<Chunk> messy = {c[0], textChunk("a"), phys, c[2], c[3], phys, textChunk("b"), c[4]};
  std::vector<uint8_t> in = join(messy);
  in.push_back(0x42);
  const std::vector<uint8_t> out = setPngDpi(in, 1200);
  const std::vector<Chunk> got = chunksOf(out);
  // Eight chunks go in; both pHYs are dropped and one is inserted, so seven come out.
  ASSERT_EQ(got.size(), 7u);
  const std::vector<std::string> types = {"IHDR", "pHYs", "tEXt", "sRGB", "IDAT", "tEXt", "IEND"};
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].type, types[i]);
  EXPECT_EQ(got[0].bytes, c[0].bytes);
  // 1200 / 0.0254 = 47244.09, which rounds to 47244.
  EXPECT_EQ(got[1].bytes, png::physChunk(47244));
  EXPECT_EQ(got[2].bytes, messy[1].bytes);
  EXPECT_EQ(got[3].bytes, c[2].bytes);
  EXPECT_EQ(got[4].bytes, c[3].bytes);
  EXPECT_EQ(got[5].bytes, messy[6].bytes);
  EXPECT_EQ(out.back(), 0x42);
}

TEST(PngDpi, RefusesWhatIsNotAWholePng) {
  const std::vector<uint8_t> good = smallPng(0);
  const std::vector<Chunk> c = chunksOf(good);
  auto edited = [&](auto&& edit) {
    std::vector<uint8_t> v = good;
    edit(v);
    return v;
  };
  const size_t idatLength = 8 + c[0].bytes.size();  // offset of IDAT's length field
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // "32 bytes" is one short of the signature plus a whole IHDR. IEND is exactly 12 bytes, so "cut
  // before IEND" ends right after IDAT. 0xFFFFFFF0 exceeds kMaxChunkLength, the 2^31 - 1 limit.
  // Offset 8 is IHDR's length field, so writing 12 there fails the 13-byte IHDR check.
  const Case cases[] = {
      {"empty", {}},
      {"32 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 32)},
      {"signature", edited([](auto& v) { v[1] = 'p'; })},
      {"cut inside IDAT", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"cut before IEND", std::vector<uint8_t>(good.begin(), good.end() - 12)},
      {"IDAT length past the end", edited([&](auto& v) { png::putU32(v.data() + idatLength, 1000); })},
      {"length over 2^31", edited([&](auto& v) { png::putU32(v.data() + idatLength, 0xFFFFFFF0u); })},
      {"no IHDR first", join({textChunk("x"), c[0], c[1], c[2]})},
      {"IHDR of the wrong length", edited([](auto& v) { png::putU32(v.data() + 8, 12); })},
  };
  for (const Case& k : cases) EXPECT_EQ(failureOf(k.bytes, 300), "não é um PNG") << k.what;
  // 0 and negative values fail the dpi > 0 test, NaN fails every comparison, and 1e12 dpi gives
  // about 3.9e13 per metre, which is past the chunk limit.
  for (double dpi : {0.0, -300.0, std::nan(""), 1e12}) EXPECT_EQ(failureOf(good, dpi), "DPI inválido para o PNG") << dpi;
}

}  // namespace
}  // namespace kp
