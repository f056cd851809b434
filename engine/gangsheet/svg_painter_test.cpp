#include <gtest/gtest.h>

#include <array>
#include <string>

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

// Draws an SVG of a 100 × 100 view box onto a 100 × 100 raster.
Raster render(const std::string& svg) {
  SvgImportResult doc = importSvg(svg);
  const SvgArtPainter painter(std::move(doc.document), 2048, 2048);
  Raster out(100, 100);
  painter.paint({out.pixels.data(), 100, 100, 400, 0}, {0, 0, 2048, 2048}, {0, 0, 100, 100}, 0);
  return out;
}

void expectColour(const Raster& r, int32_t x, int32_t y, std::array<int, 4> want) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(r.pixel(x, y)[c], want[c], 3) << "pixel " << x << "," << y << " channel " << c;
}

std::string svgOf(const std::string& defs, const std::string& shape) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 100 100'><defs>" +
         defs + "</defs>" + shape + "</svg>";
}

constexpr const char* kRedToBlue = "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>";

TEST(SvgArtPainter, LinearGradientThroughAnHrefChainKeepsTheFlatColourForTheEditor) {
  // Stops from "base", the direction and units from "mid", the transform from "top".
  const std::string svg = svgOf(std::string("<linearGradient id='base'>") + kRedToBlue + "</linearGradient>"
                                "<linearGradient id='mid' xlink:href='#base' x1='0' y1='0' x2='0' y2='100' gradientUnits='userSpaceOnUse'/>"
                                "<linearGradient id='top' href='#mid' gradientTransform='translate(0 -50) scale(1 2)'/>",
                                "<rect x='0' y='0' width='100' height='100' fill='url(#top)'/>");
  const SvgImportResult imported = importSvg(svg);
  EXPECT_EQ(imported.document.objects.at(0).fill, "#ff0000");
  ASSERT_EQ(imported.document.gradients.size(), 1u);
  EXPECT_EQ(imported.document.gradients[0].stops.size(), 2u);
  const Raster r = render(svg);
  // Red at y = -50 to blue at y = 150: the drawing spans its second and third quarters.
  expectColour(r, 50, 0, {191, 0, 64, 255});
  expectColour(r, 50, 50, {127, 0, 128, 255});
  expectColour(r, 10, 99, {64, 0, 191, 255});
}

TEST(SvgArtPainter, RadialGradientFromItsFocusWithOpacities) {
  const Raster r = render(svgOf("<radialGradient id='g' cx='0.5' cy='0.5' r='0.5'>"
                                "<stop offset='0' stop-color='#ffffff'/><stop offset='1' stop-color='#000000' stop-opacity='0.5'/>"
                                "</radialGradient>",
                                "<circle cx='50' cy='50' r='50' fill='url(#g)' fill-opacity='0.5'/>"));
  expectColour(r, 50, 50, {253, 253, 253, 128});
  expectColour(r, 75, 50, {127, 127, 127, 96});  // half way out: grey, opacity between 0.5 and 0.25
  EXPECT_EQ(r.pixel(2, 2)[3], 0);                // outside the circle
  // A focus moved to the left edge: left of the centre is nearer the start colour's end.
  const Raster f = render(svgOf("<radialGradient id='g' fx='0.1'><stop offset='0' stop-color='#ffffff'/>"
                                "<stop offset='1' stop-color='#000000'/></radialGradient>",
                                "<rect width='100' height='100' fill='url(#g)'/>"));
  EXPECT_GT(f.pixel(11, 50)[0], 240);
  EXPECT_LT(f.pixel(89, 50)[0], f.pixel(50, 50)[0]);
}

TEST(SvgArtPainter, SpreadMethodsBeyondTheGradientsEnd) {
  struct Case {
    const char* spread;
    std::array<int, 4> at62;  // x = 62.5: t = 1.25
  };
  for (const Case& c : {Case{"pad", {0, 0, 255, 255}}, Case{"reflect", {64, 0, 191, 255}}, Case{"repeat", {191, 0, 64, 255}}}) {
    SCOPED_TRACE(c.spread);
    const Raster r = render(svgOf(std::string("<linearGradient id='g' x2='0.5' spreadMethod='") + c.spread + "'>" + kRedToBlue +
                                      "</linearGradient>",
                                  "<rect width='100' height='100' fill='url(#g)'/>"));
    expectColour(r, 62, 50, c.at62);
    expectColour(r, 12, 50, {191, 0, 64, 255});  // inside the gradient all three agree
  }
}

}  // namespace
}  // namespace kp
