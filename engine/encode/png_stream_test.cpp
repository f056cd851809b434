/*
 * Checks that PngStream's pieces, joined in order, equal encodePng of the whole image for several
 * band heights and minimum piece sizes, that each band is painted once from top to bottom, that
 * the transparency flag follows the painted alpha, and that a painter exception leaves drainPng
 * unfinished.
 */
#include "engine/encode/png_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/error.h"
#include "engine/encode/test_images.h"

namespace kp {
namespace {

// A noise image (incompressible) painted band by band from its rows; `opaqueUntil` rows are opaque,
// the rest carry the noise's alpha.
PngStream noiseStream(int32_t w, int32_t h, int32_t bandRows, std::vector<int64_t>* firstRows = nullptr) {
  return PngStream({w, h, PngColor::rgba, 600}, bandRows, [w, h, firstRows](std::span<uint8_t> band, int32_t rows, int64_t first) {
    for (uint8_t b : band) EXPECT_EQ(b, 0);  // zeroed for the painter
    testimg::fillRgba(testimg::Kind::noise, w, h, int32_t(first), rows, band.data());
    if (firstRows) firstRows->push_back(first);
  });
}

TEST(PngStream, PiecesInOrderAreTheWholeFile) {
  // 600 * 900 * 4 = 2,160,000 source bytes of noise.
  const int32_t w = 600, h = 900;  // about 2.2 MB of image data
  const std::vector<uint8_t> px = testimg::rgba(testimg::Kind::noise, w, h);
  const std::vector<uint8_t> whole = encodePng({w, h, PngColor::rgba, 600}, {px, h, int64_t{w} * 4});
  struct Case { int32_t bandRows; size_t minBytes; };
  // 64-row bands with any nonempty piece; 7-row bands with 1 MiB pieces; and 4096 rows, which is
  // clamped to the 900-row height, with a 64 MiB minimum larger than the whole file.
  for (const Case c : {Case{64, 1}, Case{7, size_t{1} << 20}, Case{4096, size_t{64} << 20}}) {
    std::vector<int64_t> firstRows;
    PngStream s = noiseStream(w, h, c.bandRows, &firstRows);
    std::vector<uint8_t> file;
    int pieces = 0;
    while (!s.done()) {
      const std::span<const uint8_t> piece = s.next(c.minBytes);
      if (!s.done()) {
        EXPECT_GE(piece.size(), c.minBytes);
      }
      file.insert(file.end(), piece.begin(), piece.end());
      ++pieces;
    }
    EXPECT_EQ(file, whole) << c.bandRows;
    EXPECT_EQ(s.rowsDone(), h);
    EXPECT_TRUE(s.next(1).empty());
    // Each band painted once, top to bottom; large pieces mean few of them.
    const int32_t band = std::min(c.bandRows, h);
    // Rounds up: 900 rows in bands of 64 is 15 bands, the last of 4 rows, and in bands of 7 it is
    // 129.
    ASSERT_EQ(firstRows.size(), size_t((h + band - 1) / band));
    for (size_t i = 0; i < firstRows.size(); ++i) EXPECT_EQ(firstRows[i], int64_t(i) * band);
    if (c.minBytes > whole.size()) {
      // A minimum larger than the file forces all of it into one piece.
      EXPECT_EQ(pieces, 1);
    }
    EXPECT_TRUE(s.transparent());  // the noise has alpha below 255
  }
}

TEST(PngStream, SaysWhetherAnyPaintedPixelIsNotOpaque) {
  for (const uint8_t alpha : {uint8_t{255}, uint8_t{254}}) {
    PngStream s({3, 5, PngColor::rgba, 0}, 2, [alpha](std::span<uint8_t> band, int32_t, int64_t first) {
      // Height 5 in bands of 2 paints rows 0, 2 and 4, so only the last one-row band carries the
      // tested alpha.
      for (size_t i = 3; i < band.size(); i += 4) band[i] = first == 4 ? alpha : 255;
    });
    drainPng(s, [](std::span<const uint8_t>) {});
    EXPECT_EQ(s.transparent(), alpha != 255);
  }
}

TEST(PngStream, APainterFailureStopsTheStream) {
  PngStream s({4, 10, PngColor::rgba, 300}, 3, [](std::span<uint8_t>, int32_t, int64_t first) {
    // Bands start at rows 0, 3 and 6, so the throw comes on the third band, after two were pushed.
    if (first == 6) throw UserError("Exportação cancelada");
  });
  try {
    drainPng(s, [](std::span<const uint8_t>) {});
    FAIL() << "no failure";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), "Exportação cancelada");
  }
  // The last piece was never handed out, so the stream is not done.
  EXPECT_FALSE(s.done());
}

}  // namespace
}  // namespace kp
