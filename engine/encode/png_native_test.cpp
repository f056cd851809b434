// PNG files from our writer, read back by libpng (and checked by pngcheck when installed): exact
// pixels and exact pHYs for every colour kind, size and band split.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/encode/png_writer.h"
#include "engine/encode/test_images.h"

namespace kp {
namespace {

// What libpng reports about a file, compared field by field with what was asked.
struct Decoded {
  int64_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  bool hasPhys = false;
  uint32_t ppmX = 0, ppmY = 0;
  int unit = -1;
  std::vector<uint8_t> pixels;  // one byte per sample; 1-bit samples unpacked to 0/1
};

// Decodes from memory through a custom read callback. A libpng error longjmps back to the setjmp,
// which frees the structs, records a test failure and returns an empty result.
Decoded decodeWithLibpng(const std::vector<uint8_t>& file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Reading position within `file`, reached from the callback through libpng's io pointer.
  struct Reader { const std::vector<uint8_t>* bytes; size_t at; } reader{&file, 0};
  Decoded d;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng refused the file";
    return {};
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // png_error does not return, so a read past the end ends up at the setjmp as a failure.
    if (r->at + n > r->bytes->size()) png_error(p, "past the end");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
  });
  png_read_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  d.colourType = png_get_color_type(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  d.hasPhys = png_get_pHYs(png, info, &x, &y, &unit) != 0;
  d.ppmX = x, d.ppmY = y, d.unit = unit;
  // Packing expands each 1-bit sample to its own byte, so a bilevel row has exactly `width` bytes,
  // and they compare one to one with the 0/1 values from expectedSamples.
  if (d.bitDepth < 8) png_set_packing(png);
  // Updating the info after the transform is set makes png_get_rowbytes report the unpacked row
  // size.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  d.pixels.resize(rowBytes * d.height);
  std::vector<png_bytep> rows(d.height);
  for (int64_t r = 0; r < d.height; ++r) rows[r] = d.pixels.data() + r * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

// What a reader must find for `source` written as `color`.
std::vector<uint8_t> expectedSamples(PngColor color, const std::vector<uint8_t>& source) {
  // Bilevel applies the writer's threshold: 128 and above reads back as 1 and anything lower as 0.
  // Other colours read back byte for byte.
  if (color != PngColor::bilevel) return source;
  std::vector<uint8_t> out(source.size());
  for (size_t i = 0; i < source.size(); ++i) out[i] = source[i] >= 128 ? 1 : 0;
  return out;
}

// For RGBA this is the test image itself. Otherwise it is one byte per pixel, built by XOR of two
// bytes of that pixel, chosen by the kind.
std::vector<uint8_t> sourceFor(PngColor color, testimg::Kind kind, int32_t w, int32_t h) {
  std::vector<uint8_t> rgba = testimg::rgba(kind, w, h);
  if (color == PngColor::rgba) return rgba;
  std::vector<uint8_t> grey(size_t(w) * h);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = rgba[4 * i + (kind == testimg::Kind::noise ? 0 : 3)] ^ rgba[4 * i];
  return grey;
}

// Pushes the image in bands of the given heights (cycled), the way the exports stream.
std::vector<uint8_t> writeInBands(const PngParams& params, const std::vector<uint8_t>& source,
                                  const std::vector<int32_t>& bands) {
  std::vector<uint8_t> out;
  PngWriter writer(params, appendTo(out));
  // Source stride: a bilevel source also gives one byte per pixel, so only RGBA uses 4.
  const int64_t stride = params.width * pngSourceBytesPerPixel(params.color);
  for (int64_t y = 0, i = 0; y < params.height; ++i) {
    // Band heights are used in cycle, and the last band is cut to the rows that remain, so any
    // list covers the whole height.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(bands[i % bands.size()], params.height - y));
    writer.pushRows({std::span(source).subspan(y * stride, n * stride), n, stride});
    y += n;
  }
  writer.finish();
  return out;
}

void expectReadsBack(const PngParams& p, const std::vector<uint8_t>& source, const std::vector<uint8_t>& file) {
  const Decoded d = decodeWithLibpng(file);
  ASSERT_EQ(d.width, p.width);
  ASSERT_EQ(d.height, p.height);
  EXPECT_EQ(d.bitDepth, p.color == PngColor::bilevel ? 1 : 8);
  EXPECT_EQ(d.colourType, p.color == PngColor::rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(d.hasPhys, p.dpi > 0);
  if (p.dpi > 0) {
    // The pixels per metre are rounded the same way the writer rounds them: 300 / 0.0254 =
    // 11811.02, which becomes 11811.
    const uint32_t ppm = static_cast<uint32_t>(std::floor(p.dpi / 0.0254 + 0.5));
    EXPECT_EQ(d.ppmX, ppm);
    EXPECT_EQ(d.ppmY, ppm);
    EXPECT_EQ(d.unit, PNG_RESOLUTION_METER);
  }
  EXPECT_TRUE(d.pixels == expectedSamples(p.color, source));
}

TEST(PngNative, EveryColourReadsBackExactly) {
  const PngColor colours[] = {PngColor::rgba, PngColor::gray, PngColor::bilevel};
  const testimg::Kind kinds[] = {testimg::Kind::flatLogo, testimg::Kind::dots, testimg::Kind::photo, testimg::Kind::noise};
  for (PngColor c : colours)
    for (testimg::Kind k : kinds)
      for (auto [w, h] : {std::pair{1, 1}, {9, 3}, {257, 130}, {640, 480}}) {
        // The 1x1 case has dpi 0, which checks that no pHYs is written.
        const PngParams p{w, h, c, w == 1 ? 0.0 : 300.0};
        const std::vector<uint8_t> src = sourceFor(c, k, w, h);
        SCOPED_TRACE(testing::Message() << "colour " << int(c) << " kind " << int(k) << " " << w << "x" << h);
        expectReadsBack(p, src, encodePng(p, {src, h, w * pngSourceBytesPerPixel(c)}));
      }
}

TEST(PngNative, RandomImagesAndBandsRoundTrip) {
  // A fixed seed makes every run draw the same 300 cases.
  testimg::Rng rng{2026};
  for (int i = 0; i < 300; ++i) {
    const PngColor c = static_cast<PngColor>(rng.below(3));
    const int32_t w = 1 + rng.below(90), h = 1 + rng.below(70);
    const std::vector<uint8_t> src = sourceFor(c, static_cast<testimg::Kind>(rng.below(4)), w, h);
    std::vector<int32_t> bands;
    // One to four band heights, each between 1 row and the full height.
    for (int b = 0, n = 1 + rng.below(4); b < n; ++b) bands.push_back(1 + rng.below(h));
    // The dpi is one of 0, 0.5, 150, 150.5, 300 and 300.5, so both a missing pHYs and fractional
    // DPI are exercised.
    const PngParams p{w, h, c, double(rng.below(3) * 150 + rng.below(2) * 0.5)};
    SCOPED_TRACE(testing::Message() << "case " << i);
    const std::vector<uint8_t> file = writeInBands(p, src, bands);
    expectReadsBack(p, src, file);
    // The band split never changes the bytes.
    EXPECT_EQ(file, encodePng(p, {src, h, w * pngSourceBytesPerPixel(c)}));
  }
}

TEST(PngNative, PngcheckAcceptsOurFiles) {
  // `command -v` through the shell returns nonzero when pngcheck is not on the PATH.
  if (std::system("command -v pngcheck > /dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck not installed";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kp-encode-pngcheck";
  std::filesystem::create_directories(dir);
  int n = 0;
  for (PngColor c : {PngColor::rgba, PngColor::gray, PngColor::bilevel})
    for (auto [w, h] : {std::pair{1, 1}, {700, 800}}) {  // 700 × 800 RGBA noise spans several IDATs
      const std::vector<uint8_t> src = sourceFor(c, testimg::Kind::noise, w, h);
      const PngParams p{w, h, c, 300};
      const std::vector<uint8_t> file = encodePng(p, {src, h, w * pngSourceBytesPerPixel(c)});
      const std::filesystem::path path = dir / ("f" + std::to_string(n++) + ".png");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
      // With -q pngcheck prints only problems, and it exits with 0 when the file passes.
      EXPECT_EQ(std::system(("pngcheck -q " + path.string()).c_str()), 0) << path;
    }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kp
