// The encoders' output bytes are part of their contract: the same input gives the same bytes in
// the native and the wasm build. The native tests prove these streams with zlib and libpng; here
// both builds must reproduce their CRC-32 and size exactly.
#include <gtest/gtest.h>

#include "engine/encode/crc32.h"
#include "engine/encode/deflate.h"
#include "engine/encode/png_writer.h"
#include "engine/encode/test_images.h"

namespace kp {
namespace {

struct Golden {
  uint32_t crc = 0;
  uint64_t size = 0;
  bool operator==(const Golden&) const = default;
};
void PrintTo(const Golden& g, std::ostream* os) { *os << std::hex << "{0x" << g.crc << std::dec << ", " << g.size << "}"; }
Golden goldenOf(const std::vector<uint8_t>& bytes) { return {crc32(bytes), bytes.size()}; }

std::vector<uint8_t> grey(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> g(rgba.size() / 4);
  for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>((rgba[4 * i] + 2 * rgba[4 * i + 1] + rgba[4 * i + 2]) / 4 ^ rgba[4 * i + 3]);
  return g;
}

TEST(EncodeGolden, PngBytesAreTheSameEverywhere) {
  using testimg::Kind;
  struct Case { Kind kind; PngColor color; int32_t w, h; double dpi; Golden golden; };
  const Case cases[] = {
      {Kind::flatLogo, PngColor::rgba, 600, 400, 300, {0x3c889e00, 3575}},
      {Kind::dots, PngColor::rgba, 500, 300, 300, {0xf1d34099, 5595}},
      {Kind::photo, PngColor::rgba, 320, 240, 72, {0x9966b77a, 155828}},
      {Kind::noise, PngColor::rgba, 200, 100, 0, {0x9edad163, 80191}},
      {Kind::photo, PngColor::gray, 320, 240, 300, {0xb14ca775, 39040}},
      {Kind::dots, PngColor::bilevel, 501, 77, 1200, {0x7ca02e44, 349}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgba = testimg::rgba(c.kind, c.w, c.h);
    const std::vector<uint8_t> src = c.color == PngColor::rgba ? rgba : grey(rgba);
    const int64_t stride = int64_t{c.w} * pngSourceBytesPerPixel(c.color);
    EXPECT_EQ(goldenOf(encodePng({c.w, c.h, c.color, c.dpi}, {src, c.h, stride})), c.golden)
        << "kind " << int(c.kind) << " colour " << int(c.color);
  }
}

TEST(EncodeGolden, ZlibBytesAreTheSameEverywhereAndIgnoreHowInputIsSplit) {
  // 1.1 MB crosses the compressor's internal chunks; a period of 5000 bytes is found by hashing.
  std::vector<uint8_t> data(1'100'000);
  testimg::Rng rng{99};
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = i < 5000 ? uint8_t(rng.below(16)) : (i / 70000) % 2 ? 0 : data[i - 5000] ^ uint8_t(rng.below(50) == 0);
  const std::vector<uint8_t> whole = zlibCompress(data);
  EXPECT_EQ(goldenOf(whole), (Golden{0xc48f2683, 70840}));
  std::vector<uint8_t> pieces;
  ZlibEncoder encoder(appendTo(pieces));
  for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
    encoder.write(std::span(data).subspan(at, std::min(step, data.size() - at)));
  encoder.finish();
  EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace kp
