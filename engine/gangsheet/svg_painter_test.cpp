#include <gtest/gtest.h>

#include "engine/gangsheet/svg_painter.h"
#include "engine/vector/svg_import.h"

namespace kp {
namespace {

// A 20 × 10 drawing: an opaque red left half (moved into place by a transform) and a half-transparent
// blue right half.
constexpr const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
    "<rect x='-5' y='0' width='10' height='10' fill='#ff0000' transform='translate(5 0)'/>"
    "<path d='M10 0h10v10h-10z' fill='#0000ff' opacity='0.5'/></svg>";

TEST(SvgArtPainter, DrawsTheImportedDocumentTurnedAndClipped) {
  SvgImportResult doc = importSvg(kSvg);
  int32_t w = 0, h = 0;
  svgArtSize(doc.document, w, h);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 1024);
  const SvgArtPainter painter(std::move(doc.document), w, h);
  Raster band(40, 60);
  const Surface surface{band.pixels.data(), 40, 60, 160, 0};
  painter.paint(surface, {0, 0, w, h}, {0, 0, 40, 20}, 0);
  EXPECT_EQ(band.pixel(5, 10)[0], 255);
  EXPECT_EQ(band.pixel(5, 10)[3], 255);
  EXPECT_EQ(band.pixel(35, 10)[2], 255);
  EXPECT_NEAR(band.pixel(35, 10)[3], 128, 1);
  // A quarter turn clockwise: the red half on top. Only the left half of the art is the source here,
  // and nothing is drawn outside the placement.
  painter.paint(surface, {0, 0, w / 2, h}, {10, 30, 10, 10}, 90);
  EXPECT_EQ(band.pixel(15, 35)[0], 255);
  EXPECT_EQ(band.pixel(15, 35)[2], 0);
  EXPECT_EQ(band.pixel(21, 35)[3], 0);
  EXPECT_EQ(band.pixel(15, 41)[3], 0);
}

TEST(SvgArtPainter, EvenOddHolesStayOpen) {
  SvgImportResult doc = importSvg(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
      "<path fill-rule='evenodd' fill='#000000' d='M0 0h10v10h-10z M3 3h4v4h-4z'/></svg>");
  ASSERT_EQ(doc.document.objects.at(0).fillRule, "evenodd");
  const SvgArtPainter painter(std::move(doc.document), 2048, 2048);
  Raster band(20, 20);
  painter.paint({band.pixels.data(), 20, 20, 80, 0}, {0, 0, 2048, 2048}, {0, 0, 20, 20}, 0);
  EXPECT_EQ(band.pixel(2, 2)[3], 255);
  EXPECT_EQ(band.pixel(10, 10)[3], 0);
}

TEST(SvgArtPainter, StrokesAreDrawnOnceWithHalfTheirWidthEachSide) {
  SvgImportResult doc = importSvg(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
      "<path d='M2 10 H18 V2' fill='none' stroke='#00ff00' stroke-width='4' stroke-opacity='0.5'/></svg>");
  const SvgArtPainter painter(std::move(doc.document), 2048, 2048);
  Raster band(20, 20);
  painter.paint({band.pixels.data(), 20, 20, 80, 0}, {0, 0, 2048, 2048}, {0, 0, 20, 20}, 0);
  EXPECT_EQ(band.pixel(10, 10)[1], 255);
  EXPECT_NEAR(band.pixel(10, 10)[3], 128, 1);
  EXPECT_NEAR(band.pixel(17, 9)[3], 128, 1);  // the corner, where segments and joins overlap: still once
  EXPECT_EQ(band.pixel(10, 13)[3], 0);
  EXPECT_EQ(band.pixel(10, 5)[3], 0);
}

}  // namespace
}  // namespace kp
