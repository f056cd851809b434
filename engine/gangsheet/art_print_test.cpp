/*
 * Checks the single-art print path against a 20 × 10 SVG whose left half is opaque red and right
 * half half-transparent blue. Several windows are rendered and sampled at their edges and at the
 * red/blue boundary. The PNG writer's transparency flag and header are compared with the raster.
 * Painting in uneven bands must match painting the whole. Degenerate windows and sizes must throw
 * UserError.
 */
#include "engine/gangsheet/art_print.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/encode/png_header.h"
#include "engine/gangsheet/svg_painter.h"
#include "engine/vector/svg_import.h"

namespace kp {
namespace {

// A 20 × 10 drawing: an opaque red left half and a half-transparent blue right half.
constexpr const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
    "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"
    "<path d='M10 0h10v10h-10z' fill='#0000ff' opacity='0.5'/></svg>";

struct Art {
  PixelRect frame;
  SvgArtPainter painter;
};

Art art() {
  SvgImportResult doc = importSvg(kSvg);
  PixelRect frame;
  svgArtSize(doc.document, frame.w, frame.h);
  // The frame's size comes from the SVG's own size. The document is then moved into the painter,
  // so `doc` is not used afterwards.
  return {frame, SvgArtPainter(std::move(doc.document), frame.w, frame.h)};
}

struct WindowCase {
  ArtWindow window;
  int32_t w, h;
  int32_t redUpTo;  // columns [0, redUpTo) are opaque red, the rest half-transparent blue
};

TEST(ArtPrint, TheWindowCoversThePrintToItsEdges) {
  const Art a = art();
  // Worked example: the window {0.25, 0, 0.5, 1} covers art columns 5..15, so the boundary at art
  // column 10 lands on print column 100 of 200. The 301 × 301 case stretches the red half
  // non-uniformly and must stay red up to its last column.
  const std::vector<WindowCase> cases{
      {{0, 0, 1, 1}, 400, 200, 200},        // the whole art
      {{0, 0, 0.5, 1}, 301, 301, 301},      // its red half only: opaque to the last column and row
      {{0.25, 0, 0.5, 1}, 200, 200, 100},   // a window over both halves
      {{0.5, 0.5, 0.5, 0.5}, 64, 64, 0},    // the blue quarter at the bottom right
  };
  for (const WindowCase& c : cases) {
    const Raster r = renderArtWindow(a.painter, a.frame, c.window, c.w, c.h);
    for (const int32_t y : {0, c.h / 2, c.h - 1})
      for (const int32_t x : {0, c.redUpTo - 1, c.redUpTo, c.w - 1}) {
        if (x < 0 || x >= c.w) continue;
        const uint8_t* p = r.pixel(x, y);
        SCOPED_TRACE(testing::Message() << c.w << "×" << c.h << " at " << x << "," << y);
        if (x < c.redUpTo) {
          EXPECT_EQ(p[0], 255);
          EXPECT_EQ(p[3], 255);
        } else {
          EXPECT_EQ(p[2], 255);
          // An opacity of 0.5 gives an alpha of 127.5, so 128 is allowed to be off by one.
          EXPECT_NEAR(p[3], 128, 1);
        }
      }
    bool transparent = false;
    std::vector<uint8_t> png;
    const bool said = writeArtPng(a.painter, a.frame, c.window, {c.w, c.h, 300}, appendTo(png));
    // The transparency is recomputed from the raster's alpha bytes. Agreement with the PNG writer
    // shows that the banded stream paints the same alpha as the single raster.
    for (size_t i = 3; i < r.pixels.size(); i += 4) transparent = transparent || r.pixels[i] != 255;
    EXPECT_EQ(said, transparent);
    const std::optional<PngHeader> head = readPngHeader(png);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->width, c.w);
    EXPECT_EQ(head->height, c.h);
    EXPECT_NEAR(head->dpi, 300, 0.01);
  }
}

TEST(ArtPrint, BandsPaintTheSamePixelsAsTheWhole) {
  const Art a = art();
  const ArtWindow window{0.1, 0.2, 0.7, 0.6};
  const Raster whole = renderArtWindow(a.painter, a.frame, window, 333, 150);
  Raster banded(333, 150);
  // 37 does not divide 150, so the last band has only 2 rows. Each band passes its own top row as
  // the first print row.
  for (int32_t top = 0; top < 150; top += 37) {
    const int32_t rows = std::min(37, 150 - top);
    paintArtWindow(a.painter, a.frame, window, {333, 150, 0}, {banded.row(top), 333, rows, 333 * 4, top});
  }
  EXPECT_EQ(whole, banded);
}

TEST(ArtPrint, RefusesAnEmptyPrintOrAWindowOutsideTheArt) {
  const Art a = art();
  // Three windows must be refused: one with zero width, one reaching 1.1 of the width, and one
  // starting left of the art.
  for (const ArtWindow w : {ArtWindow{0, 0, 0, 1}, ArtWindow{0.6, 0, 0.5, 1}, ArtWindow{-0.1, 0, 0.5, 1}})
    EXPECT_THROW((void)renderArtWindow(a.painter, a.frame, w, 10, 10), UserError);
  // `{}` is the default whole-art window, so only the zero print width is at fault here.
  EXPECT_THROW((void)renderArtWindow(a.painter, a.frame, {}, 0, 10), UserError);
}

}  // namespace
}  // namespace kp
