/*
 * Checks fills against exact geometric areas, the non-zero and even-odd rules, clipping, and
 * band-by-band painting against one whole fill, then drawImage's copy, enlargement and reduction.
 * whole() wraps a Raster as a surface at virtual row 0, and inkArea() sums alpha as fractions of
 * 255, so an opaque fill reads back as covered area.
 */
#include "engine/draw/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/raster.h"
#include "engine/draw/draw_image.h"

namespace kp {
namespace {

Surface whole(Raster& r) { return {r.pixels.data(), r.width, r.height, int64_t{r.width} * 4, 0}; }

double inkArea(const Raster& r) {
  double sum = 0;
  for (size_t i = 3; i < r.pixels.size(); i += 4) sum += r.pixels[i] / 255.0;
  return sum;
}

Path polygon(std::initializer_list<PointD> points) {
  Path p;
  p.addPolygon(std::vector<PointD>(points));
  return p;
}

TEST(Rasterizer, CoverageIsTheExactAreaOfEachShape) {
  struct Case {
    const char* name;
    Path path;
    double area;
  };
  Path circle;
  circle.addCircle(20.3, 17.6, 9.7);
  Path tiny;
  tiny.addCircle(5.5, 5.2, 0.4);
  const Case cases[] = {
      {"axis rectangle with fractional edges", polygon({{3.25, 4.5}, {30.75, 4.5}, {30.75, 20.125}, {3.25, 20.125}}), 27.5 * 15.625},
      {"triangle", polygon({{2.3, 3.1}, {37.9, 8.4}, {12.2, 36.6}}), 0.5 * std::fabs((37.9 - 2.3) * (36.6 - 3.1) - (12.2 - 2.3) * (8.4 - 3.1))},
      {"counter-clockwise square", polygon({{10, 10}, {10, 20.5}, {20.5, 20.5}, {20.5, 10}}), 10.5 * 10.5},
      {"circle", circle, std::numbers::pi * 9.7 * 9.7},
      {"sub-pixel circle", tiny, std::numbers::pi * 0.16},
  };
  // A fresh raster and rasterizer per case, so nothing carries over; the circle's π·9.7² ≈ 295.6
  // is allowed 0.002·295.6 + 0.3 ≈ 0.89 of error.
  for (const Case& c : cases) {
    Raster r(40, 40);
    Rasterizer rz;
    rz.fill(c.path, {10, 20, 30, 255}, whole(r));
    // Each pixel's alpha is rounded to 1/255: at most half of that per touched pixel.
    EXPECT_NEAR(inkArea(r), c.area, 0.002 * c.area + 0.3) << c.name;
  }
}

TEST(Rasterizer, UsesTheNonZeroRuleAndClipsAtTheSurface) {
  // Two overlapping squares wound the same way cover their union once.
  Path p = polygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
  // The squares share [7,12]², so the union is 100 + 100 − 25 = 175; summing instead of saturating
  // would give 200.
  p.addPolygon(std::vector<PointD>{{7, 7}, {17, 7}, {17, 17}, {7, 17}});
  Raster r(20, 20);
  Rasterizer rz;
  rz.fill(p, {0, 0, 0, 255}, whole(r));
  EXPECT_NEAR(inkArea(r), 175, 1e-9);
  // A square hanging over every side of the surface covers exactly the surface.
  Raster s(8, 6);
  rz.fill(polygon({{-3.5, -2.25}, {11.5, -2.25}, {11.5, 9.75}, {-3.5, 9.75}}), {0, 0, 0, 255}, whole(s));
  EXPECT_EQ(inkArea(s), 48);
}

TEST(Rasterizer, EvenOddMakesAnInnerSubpathAHoleWhateverItsDirection) {
  Path p = polygon({{2, 2}, {18, 2}, {18, 18}, {2, 18}});
  // Non-zero leaves winding 2 inside and fills it, 16 × 16 = 256; even-odd makes it a hole, 256 −
  // 8 × 8 = 192.
  p.addPolygon(std::vector<PointD>{{6, 6}, {14, 6}, {14, 14}, {6, 14}});  // wound the same way
  Raster nonzero(20, 20), evenodd(20, 20);
  Rasterizer rz;
  rz.fill(p, {0, 0, 0, 255}, whole(nonzero));
  rz.fill(p, {0, 0, 0, 255}, whole(evenodd), FillRule::evenodd);
  EXPECT_NEAR(inkArea(nonzero), 256, 1e-9);
  EXPECT_NEAR(inkArea(evenodd), 256 - 64, 1e-9);
  // Edges crossing pixels keep their exact area under both rules.
  Raster a(10, 10), b(10, 10);
  const Path tilted = polygon({{1.5, 1.25}, {8.5, 2.5}, {7.25, 8.75}});
  rz.fill(tilted, {0, 0, 0, 255}, whole(a));
  rz.fill(tilted, {0, 0, 0, 255}, whole(b), FillRule::evenodd);
  // One triangle never winds past one, so both rules must give byte-identical rasters, edge pixels
  // included.
  EXPECT_EQ(a, b);
}

TEST(Rasterizer, BandHeightNeverChangesAPixel) {
  Path p;
  for (int i = 0; i < 30; ++i) p.addCircle(3.3 + i * 2.1, 2.7 + i * 1.73, 1.1 + 0.17 * i);
  p.addPolygon(std::vector<PointD>{{-5, 30}, {70, 12.3}, {64.2, 55.5}});
  Raster full(64, 56);
  Rasterizer rz;
  rz.fill(p, {200, 100, 50, 255}, whole(full));
  for (const int32_t bandRows : {1, 7, 16}) {
    Raster banded(64, 56);
    for (int32_t top = 0; top < 56; top += bandRows) {
      const int32_t rows = std::min(bandRows, 56 - top);
      // Each band starts at banded.row(top) with firstRow = top, so every pixel sees the same
      // virtual coordinates as in the whole fill; the last 16-row band has only 56 − 48 = 8 rows.
      rz.fill(p, {200, 100, 50, 255}, {banded.row(top), 64, rows, 64 * 4, top});
    }
    EXPECT_EQ(banded, full) << bandRows;
  }
}

TEST(DrawImage, CopiesOneToOneEnlargesAndReducesWithoutLosingInk) {
  Raster img(4, 2);
  for (int32_t i = 0; i < 8; ++i) {
    uint8_t* p = img.pixels.data() + 4 * i;
    // Odd pixels are opaque and even ones fully transparent, so four of the eight count as ink,
    // 0.5 per pixel.
    p[0] = 40 * i, p[1] = 255, p[2] = 0, p[3] = i % 2 ? 255 : 0;
  }
  Raster same(4, 2);
  drawImage(whole(same), img.view(), {0.3, -0.2, 4, 2});
  Raster expected = img;  // snapped and copied; transparent pixels leave the target as it was
  for (size_t i = 0; i < expected.pixels.size(); i += 4)
    if (expected.pixels[i + 3] == 0) expected.pixels[i] = expected.pixels[i + 1] = expected.pixels[i + 2] = 0;
  EXPECT_EQ(same, expected);
  Raster big(16, 8);
  drawImage(whole(big), img.view(), {0, 0, 16, 8});
  // Enlarged 4× each way to 128 pixels, ink per pixel must stay within 0.02 of the source's 0.5.
  EXPECT_NEAR(inkArea(big) / 128, inkArea(img) / 8, 0.02);
  Raster small(2, 1);
  drawImage(whole(small), img.view(), {0, 0, 2, 1});
  // Each target pixel takes two columns of both rows, two opaque and two transparent source
  // pixels, so about half alpha.
  EXPECT_NEAR(inkArea(small) / 2, 0.5, 0.01);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(small.pixels[4 * i + 1], 255);  // transparent pixels do not tint
}

}  // namespace
}  // namespace kp
