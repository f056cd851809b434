/*
 * Tests the writer against its own header reader and the chunk layout: size, alpha and DPI read
 * back, CRC framing and IDAT sizes, the message for each refused parameter or band, progress,
 * cancellation and short bands in writePng, and the default band height.
 */
#include "engine/encode/png_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/error.h"
#include "engine/encode/crc32.h"
#include "engine/encode/png_chunk.h"
#include "engine/encode/png_header.h"
#include "engine/encode/test_images.h"

namespace kp {
namespace {

template <class F>
std::optional<std::string> failureOf(F&& f) {
  try {
    f();
    return std::nullopt;
  } catch (const UserError& e) {
    return e.what();
  }
}

std::vector<uint8_t> pixels(PngColor c, int32_t w, int32_t h) {
  std::vector<uint8_t> px = testimg::rgba(testimg::Kind::noise, w, h);
  // Grey and bilevel sources are the first w * h bytes of the RGBA noise.
  px.resize(size_t(w) * h * pngSourceBytesPerPixel(c));
  return px;
}

TEST(PngWriter, HeaderReadsBackWhatWasAsked) {
  struct Case { PngColor color; int64_t w, h; double dpi; PngHeader header; };
  const Case cases[] = {
      {PngColor::rgba, 33, 7, 300, {33, 7, true, 300}},
      {PngColor::gray, 1, 1, 0, {1, 1, false, 0}},
      {PngColor::bilevel, 17, 2, 1200, {17, 2, false, 1200}},
      {PngColor::rgba, 2, 3, 72, {2, 3, true, 72}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> px = pixels(c.color, int32_t(c.w), int32_t(c.h));
    const std::vector<uint8_t> file =
        encodePng({c.w, c.h, c.color, c.dpi}, {px, int32_t(c.h), c.w * pngSourceBytesPerPixel(c.color)});
    // The first 256 bytes are enough to read the header.
    EXPECT_EQ(readPngHeader(std::span(file).first(std::min<size_t>(256, file.size()))), c.header);
  }
  // 300 DPI is recorded as 11811 pixels per metre.
  const std::vector<uint8_t> px = pixels(PngColor::rgba, 1, 1);
  const std::vector<uint8_t> file = encodePng({1, 1, PngColor::rgba, 300}, {px, 1, 4});
  // Offset 33 is where pHYs starts (8 signature + 25 IHDR chunk); +8 skips its length and type to
  // reach x. 300 / 0.0254 = 11811.02.
  EXPECT_EQ(png::readU32(file.data() + 33 + 8), 11811u);
  // 32 bytes stops one short of the IHDR's end.
  EXPECT_EQ(readPngHeader(std::span(file).first(32)), std::nullopt);
}

TEST(PngWriter, HeaderReaderSeesTransparencyChunk) {
  const std::vector<uint8_t> px = pixels(PngColor::gray, 4, 4);
  std::vector<uint8_t> file = encodePng({4, 4, PngColor::gray, 0}, {px, 4, 4});
  std::vector<uint8_t> trns;
  png::appendChunk(trns, "tRNS", std::vector<uint8_t>{0, 0});
  // With dpi 0 there is no pHYs, so tRNS lands right after IHDR, where the reader's chunk walk
  // starts.
  file.insert(file.begin() + 33, trns.begin(), trns.end());
  EXPECT_TRUE(readPngHeader(file)->hasAlpha);
}

TEST(PngWriter, ChunksAreFramedWithCrcAndIdatsOfAtLeastOneMebibyte) {
  // 700 * 800 * 4 = 2,240,000 source bytes, enough for at least three IDATs.
  const int32_t w = 700, h = 800;  // noise: about 2.2 MB of image data
  const std::vector<uint8_t> px = pixels(PngColor::rgba, w, h);
  const std::vector<uint8_t> file = encodePng({w, h, PngColor::rgba, 300}, {px, h, w * 4});
  std::vector<std::string> types;
  std::vector<uint32_t> idatSizes;
  // Walks every chunk after the signature, checking that its length stays within the file.
  for (size_t at = 8; at < file.size();) {
    ASSERT_LE(at + 12, file.size());
    const uint32_t n = png::readU32(file.data() + at);
    ASSERT_LE(at + 12 + n, file.size());
    types.emplace_back(file.begin() + at + 4, file.begin() + at + 8);
    if (types.back() == "IDAT") idatSizes.push_back(n);
    EXPECT_EQ(png::readU32(file.data() + at + 8 + n), crc32(std::span(file).subspan(at + 4, n + 4))) << types.back();
    at += 12 + n;
  }
  ASSERT_GE(idatSizes.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types[1], "pHYs");
  EXPECT_EQ(types[2], "sRGB");
  EXPECT_EQ(types.back(), "IEND");
  // IHDR, pHYs, sRGB and IEND, plus the IDATs.
  EXPECT_EQ(types.size(), idatSizes.size() + 4);
  // Every IDAT but the last.
  for (size_t i = 0; i + 1 < idatSizes.size(); ++i) EXPECT_GE(idatSizes[i], 1u << 20);
}

TEST(PngWriter, RefusesBadSizesAndBands) {
  const std::vector<uint8_t> px = pixels(PngColor::rgba, 4, 4);
  auto push = [&](PngParams p, std::vector<PixelRows> bands, bool finish) {
    return failureOf([&] {
      PngWriter w(p, [](std::span<const uint8_t>) {});
      for (const PixelRows& b : bands) w.pushRows(b);
      if (finish) w.finish();
    });
  };
  const PngParams ok{4, 4, PngColor::rgba, 300};
  const PixelRows all{px, 4, 16};
  EXPECT_EQ(push(ok, {all}, true), std::nullopt);
  EXPECT_EQ(push({0, 4}, {}, false), "dimensões inválidas para o PNG");
  EXPECT_EQ(push({4, -1}, {}, false), "dimensões inválidas para o PNG");
  EXPECT_EQ(push({int64_t{1} << 31, 1}, {}, false), "PNG maior que o formato permite");
  EXPECT_EQ(push({1, int64_t{1} << 31}, {}, false), "PNG maior que o formato permite");
  // A width of 2^31 - 1 is in range for the format, but 4 bytes per pixel takes the row over 1
  // GiB.
  EXPECT_THROW(PngWriter({(int64_t{1} << 31) - 1, 1}, [](std::span<const uint8_t>) {}), std::bad_alloc);
  // Negative, NaN and huge DPI are all refused by the pixelsPerMetre call in validate.
  for (double dpi : {-1.0, std::nan(""), 1e12}) EXPECT_EQ(push({4, 4, PngColor::rgba, dpi}, {}, false), "DPI inválido para o PNG");
  // 63 bytes is one short of 4 rows of 16.
  EXPECT_EQ(push(ok, {{std::span(px).first(63), 4, 16}}, true), "faixa com menos pixels que o esperado");
  // A stride of 15 is below the 16 source bytes of a row.
  EXPECT_EQ(push(ok, {{px, 1, 15}}, true), "faixa com menos pixels que o esperado");
  // Only 3 of 4 rows pushed, so finish reports the short image.
  EXPECT_EQ(push(ok, {{px, 3, 16}}, true), "faixa com menos pixels que o esperado");
  // A fifth row after all four is more than the height.
  EXPECT_EQ(push(ok, {all, {px, 1, 16}}, true), "o PNG gerado não confere com o tamanho pedido");
}

TEST(PngWriter, PullsBandsReportsProgressAndStops) {
  const int32_t w = 5, h = 10;
  const std::vector<uint8_t> px = pixels(PngColor::gray, w, h);
  auto run = [&](int32_t rowsPerBand, std::function<bool()> cancelled, int32_t shortAt,
                 std::vector<std::pair<int64_t, int64_t>>* progress) {
    std::vector<uint8_t> out;
    const auto failure = failureOf([&] {
      writePng({w, h, PngColor::gray, 300, rowsPerBand},
               {[&](int64_t first, int32_t n) {
                  // The band starting at `shortAt` comes back one row short.
                  const int32_t given = first == shortAt ? n - 1 : n;
                  return PixelRows{std::span(px).subspan(first * w, size_t(given) * w), given, w};
                },
                cancelled,
                [&](int64_t done, int64_t total) {
                  if (progress) progress->push_back({done, total});
                }},
               appendTo(out));
    });
    return std::pair{failure, out};
  };
  std::vector<std::pair<int64_t, int64_t>> progress;
  const auto [failure, bytes] = run(4, nullptr, -1, &progress);
  EXPECT_EQ(failure, std::nullopt);
  // Bands of 4, 4 and the remaining 2, each reporting rows done out of 10.
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{4, 10}, {8, 10}, {10, 10}}));
  EXPECT_EQ(bytes, encodePng({w, h, PngColor::gray, 300}, {px, h, w}));
  EXPECT_EQ(run(1, nullptr, -1, nullptr).second, bytes);  // bands never change the bytes
  int calls = 0;
  // True on the second check, which comes before the second band.
  EXPECT_EQ(run(4, [&] { return ++calls == 2; }, -1, nullptr).first, "Exportação cancelada");
  EXPECT_EQ(run(4, nullptr, 4, nullptr).first, "faixa com menos pixels que o esperado");
}

TEST(PngWriter, DefaultBandsHoldEightMillionSourceBytes) {
  // 6732 * 4 = 26,928 bytes per row, and 8,000,000 / 26,928 = 297.09.
  EXPECT_EQ(pngRowsPerBand({6732, 35433, PngColor::rgba}), 297);  // floor(8,000,000 / (6732 * 4))
  // 8,000,000 / 1000 = 8000, below the height.
  EXPECT_EQ(pngRowsPerBand({1000, 99999, PngColor::gray}), 8000);
  // 8000 rows would fit, but the height of 50 caps the band.
  EXPECT_EQ(pngRowsPerBand({1000, 50, PngColor::bilevel}), 50);
  // 8,000,000 / 12,000,000 is 0, which is raised to 1.
  EXPECT_EQ(pngRowsPerBand({3'000'000, 9, PngColor::rgba}), 1);
  // An explicit rowsPerBand of 7 is used as given.
  EXPECT_EQ(pngRowsPerBand({10, 100, PngColor::rgba, 0, 7}), 7);
}

}  // namespace
}  // namespace kp
