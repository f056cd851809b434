/*
 * Tests for the contour tracer. Maps are built either by painting a shape with 4x4 supersampling
 * or by filling them with seeded pseudo-random values, and then traced. The resulting path data is
 * parsed back into commands and sampled rings, so that corners, radius error, signed areas and
 * nesting can be checked against the painted geometry. Row-by-row input is compared with whole-map
 * input, and the output bytes are pinned by a hash so that every build has to produce identical
 * text.
 */
#include "engine/vector/contour_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

#include "engine/core/error.h"
#include "engine/vector/svg_number.h"

namespace kp {
namespace {

// Map owns the values, and view() only points into them, so a CoverageMap taken from it must not
// outlive the Map.
struct Map {
  int32_t width, height;
  std::vector<float> values;
  [[nodiscard]] CoverageMap view() const { return {values, width, height}; }
};

// Coverage of `inside` by 4x4 supersampling of each pixel.
Map paint(int32_t w, int32_t h, const std::function<bool(double, double)>& inside) {
  // Each value is the fraction of 16 subsamples inside the shape, so it is always a multiple of
  // 1/16; 8 of 16 inside gives exactly the 0.5 threshold.
  Map m{w, h, std::vector<float>(static_cast<size_t>(w) * h, 0.0f)};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int n = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      m.values[static_cast<size_t>(y) * w + x] = static_cast<float>(n / 16.0);
    }
  return m;
}

// Points exactly on the circle count as inside; the lambda captures centre and radius by value, so
// it can outlive the call.
auto disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// The numbers of a path's data, grouped per command.
struct Command {
  char letter;
  std::vector<double> args;
};
// A letter opens a new Command and a space is skipped; anything else must be a number, and it goes
// to the most recent command's arguments.
std::vector<Command> commands(const std::string& d) {
  std::vector<Command> out;
  size_t pos = 0;
  while (pos < d.size()) {
    if (std::isalpha(static_cast<unsigned char>(d[pos]))) {
      out.push_back({d[pos++], {}});
      continue;
    }
    if (d[pos] == ' ') {
      ++pos;
      continue;
    }
    double v = 0;
    EXPECT_TRUE(scanNumber(d, pos, v)) << d.substr(pos, 20);
    out.back().args.push_back(v);
  }
  return out;
}

// Points along the outline (curves sampled), one list per subpath.
std::vector<std::vector<Vec2>> outlinePoints(const std::string& d) {
  std::vector<std::vector<Vec2>> rings;
  Vec2 cur;
  for (const Command& c : commands(d)) {
    if (c.letter == 'M') {
      rings.push_back({});
      cur = {c.args[0], c.args[1]};
      rings.back().push_back(cur);
    } else if (c.letter == 'L') {
      cur = {c.args[0], c.args[1]};
      rings.back().push_back(cur);
    } else if (c.letter == 'C') {
      const Vec2 c1{c.args[0], c.args[1]}, c2{c.args[2], c.args[3]}, to{c.args[4], c.args[5]};
      for (int i = 1; i <= 32; ++i) rings.back().push_back(bezierPoint(cur, c1, c2, to, i / 32.0));
      cur = to;
    }
  }
  return rings;
}

// Shoelace sum with a wrap-around index; its sign follows the ring's orientation, which the ring
// test relies on to tell outlines from holes.
double ringArea(const std::vector<Vec2>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return s / 2;
}

size_t countOf(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// The all-ones outline follows the map's outer edge from 0 to the full width and height, with
// corners joined by straight lines.
TEST(ContourTrace, MapOfZerosHasNoPathsAndMapOfOnesRunsAlongTheBorder) {
  const Map zeros{30, 20, std::vector<float>(600, 0.0f)};
  EXPECT_EQ(traceToSvg(zeros.view(), "#112233", {}),
            "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"></svg>");
  const Map ones{150, 120, std::vector<float>(150 * 120, 1.0f)};
  const auto paths = tracePaths(ones.view(), {});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], "M0 120L0 0L150 0L150 120Z");
}

TEST(ContourTrace, AxisAlignedRectangleGivesFourCornersAndNoCurves) {
  // Edges sit at fractional positions, so border pixels are partly covered; x = 20.25 leaves 3 of
  // the 4 sample columns of pixel 20 inside, for a value of 0.75. The traced corners must still
  // land within 0.2 of the true edges.
  const Map m = paint(300, 260, [](double x, double y) { return x >= 20.25 && x <= 250.5 && y >= 30 && y <= 200.75; });
  const auto paths = tracePaths(m.view(), {});
  ASSERT_EQ(paths.size(), 1u);
  const auto cmds = commands(paths[0]);
  // Five commands are one M, three L and a Z, because the closing line is implied; cmds[0..3] are
  // therefore the four corners.
  ASSERT_EQ(cmds.size(), 5u) << paths[0];
  EXPECT_EQ(countOf(paths[0], 'C'), 0u);
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 p{cmds[i].args[0], cmds[i].args[1]};
    EXPECT_TRUE(std::fabs(p.x - 20.25) < 0.2 || std::fabs(p.x - 250.5) < 0.2) << paths[0];
    EXPECT_TRUE(std::fabs(p.y - 30) < 0.2 || std::fabs(p.y - 200.75) < 0.2) << paths[0];
  }
}

TEST(ContourTrace, DiscOfRadius100StaysWithinAThirdOfAPixelWithFewCurvesAndNoCorners) {
  const Map m = paint(240, 240, disc(120, 120, 100));
  const auto paths = tracePaths(m.view(), {});
  ASSERT_EQ(paths.size(), 1u);
  // No L means no corner was found anywhere on the circle, and 4 to 16 curves bounds how finely
  // the circle was split.
  EXPECT_EQ(countOf(paths[0], 'L'), 0u) << paths[0];
  EXPECT_LE(countOf(paths[0], 'C'), 16u) << paths[0];
  EXPECT_GE(countOf(paths[0], 'C'), 4u);
  double worst = 0;
  const auto rings = outlinePoints(paths[0]);
  for (const Vec2& p : rings[0]) worst = std::max(worst, std::fabs(distance(p, {120, 120}) - 100));
  EXPECT_LT(worst, 0.35);
}

// The ring's outline and hole share one path with opposite signed areas, and the island inside the
// hole is emitted as its own later path. Each area tolerance is the circumference times the
// allowed radial error of 0.35.
TEST(ContourTrace, RingIsOnePathWithOppositeSubpathsAndAnIslandIsItsOwnPathAfterIt) {
  const Map m = paint(200, 200, [](double x, double y) {
    const double r2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
    return (r2 <= 80 * 80 && r2 >= 45 * 45) || r2 <= 15 * 15;
  });
  const auto paths = tracePaths(m.view(), {});
  ASSERT_EQ(paths.size(), 2u);
  const auto rings = outlinePoints(paths[0]);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_GT(ringArea(rings[0]), 0);
  EXPECT_LT(ringArea(rings[1]), 0);
  EXPECT_NEAR(ringArea(rings[0]), 3.14159265 * 80 * 80, 2 * 3.14159265 * 80 * 0.35);
  EXPECT_NEAR(-ringArea(rings[1]), 3.14159265 * 45 * 45, 2 * 3.14159265 * 45 * 0.35);
  const auto island = outlinePoints(paths[1]);
  ASSERT_EQ(island.size(), 1u);
  EXPECT_NEAR(ringArea(island[0]), 3.14159265 * 15 * 15, 2 * 3.14159265 * 15 * 0.35);
}

TEST(ContourTrace, SpeckNestingMatchesEvenOddContainment) {
  // Deterministic speckle with rings, holes and islands in holes.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  Map m{90, 70, std::vector<float>(90 * 70, 0.0f)};
  // Values run from 0 to 0.999 in steps of 0.001, so about half the pixels are set and hundreds of
  // specks nest several levels deep.
  for (float& v : m.values) v = (next() >> 8) % 1000 / 1000.0f;
  const auto polygons = traceContours(m.view(), 0);
  ASSERT_GT(polygons.size(), 200u);
  // Even-odd ray test: the state toggles for each edge that straddles p.y and crosses to the right
  // of p.
  auto inside = [](const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
      if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
          p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
        in = !in;
    return in;
  };
  // Polygons are sorted largest first, so the last earlier polygon that contains k's first point
  // is the innermost container; it must be k's parent.
  for (size_t k = 0; k < polygons.size(); ++k) {
    int32_t expected = -1;
    for (size_t j = 0; j < k; ++j)
      if (inside(polygons[j].points, polygons[k].points.front())) expected = static_cast<int32_t>(j);
    ASSERT_EQ(polygons[k].parent, expected) << "polygon " << k;
    EXPECT_EQ(polygons[k].depth, expected < 0 ? 0 : polygons[expected].depth + 1);
  }
}

TEST(ContourTrace, SmallSpecksAreDroppedByArea) {
  Map m{10, 10, std::vector<float>(100, 0.0f)};
  // Index 55 is pixel (5, 5). With 0.5 crossings halfway between pixel centres it traces as a
  // diamond of half-diagonal 0.5, so its area is 0.5, and a minArea of 4 drops it.
  m.values[55] = 1;  // one pixel: a diamond of area 0.5
  EXPECT_EQ(traceContours(m.view(), 0).size(), 1u);
  EXPECT_NEAR(std::fabs(traceContours(m.view(), 0)[0].area), 0.5, 1e-12);
  EXPECT_TRUE(traceContours(m.view(), 4).empty());
}

// Hands a map over row by row into two buffers reused in turn, as a decoder would, and notes the
// order the rows are asked for.
class TwoRowSource final : public CoverageRows {
 public:
  // Rows alternate between two buffers by y % 2, so row y is overwritten when row y + 2 is
  // fetched. This is exactly the lifetime CoverageRows promises, so any tracer that reads an older
  // row would break the comparison below.
  explicit TwoRowSource(const Map& m) : m_(m), buffers_{std::vector<float>(m.width), std::vector<float>(m.width)} {}
  [[nodiscard]] int32_t width() const override { return m_.width; }
  [[nodiscard]] int32_t height() const override { return m_.height; }
  [[nodiscard]] std::span<const float> row(int32_t y) override {
    asked.push_back(y);
    std::vector<float>& out = buffers_[y % 2];
    std::copy_n(m_.values.begin() + int64_t{y} * m_.width, m_.width, out.begin());
    return out;
  }
  std::vector<int32_t> asked;

 private:
  const Map& m_;
  std::vector<float> buffers_[2];
};

TEST(ContourTrace, RowByRowCoverageTracesAsTheWholeMap) {
  uint32_t seed = 777;
  Map speckle{41, 37, std::vector<float>(41 * 37)};
  // The top three bits give 0..7, divided by 7 for eight coverage levels from 0 to 1.
  for (float& v : speckle.values) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 29) / 7.0f;
  const Map maps[] = {paint(120, 90, disc(60, 45, 38)), speckle, Map{1, 1, {1.0f}}};
  for (const Map& m : maps) {
    TwoRowSource rows(m);
    EXPECT_EQ(traceToSvg(rows, "#102030", {}), traceToSvg(m.view(), "#102030", {})) << m.width << "x" << m.height;
    // The rows must be asked for once each, in the order 0..height-1.
    std::vector<int32_t> order(static_cast<size_t>(m.height));
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(rows.asked, order);
  }
  class Short final : public CoverageRows {
    [[nodiscard]] int32_t width() const override { return 4; }
    [[nodiscard]] int32_t height() const override { return 2; }
    [[nodiscard]] std::span<const float> row(int32_t) override { return std::span<const float>(values_, 3); }
    float values_[3]{};
  } shortRows;
  EXPECT_THROW((void)traceContours(shortRows, 0), UserError);
  EXPECT_THROW((void)traceContours(CoverageMap{std::span<const float>(), 3, 3}, 0), UserError);
}

// The same bytes on every build: native and wasm run this same case.
TEST(ContourTrace, OutputIsIdenticalOnEveryBuild) {
  const Map m = paint(160, 120, [](double x, double y) {
    const double r2 = (x - 60) * (x - 60) + (y - 60) * (y - 60);
    const bool ring = r2 <= 50 * 50 && r2 >= 25 * 25;
    const bool bar = x > 95 && x < 150 && y > 20 && y < 100 && !(x > 110 && x < 135 && y > 40 && y < 80);
    const bool wedge = y > 100 && x > 100 && x - 100 < (y - 100) * 2;
    return ring || bar || wedge || (x - 60) * (x - 60) + (y - 60) * (y - 60) < 64;
  });
  const std::string svg = traceToSvg(m.view(), "#123456", {});
  // The SVG bytes are hashed and compared with a stored value, so any change in number formatting,
  // path order or nesting fails the test, and the text is printed.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : svg) h = (h ^ c) * 1099511628211ull;
  EXPECT_EQ(h, 10947609321379808073ull) << svg;

  // Pixels exactly at the threshold make saddle cells whose crossings tie: settled the same way.
  uint32_t seed = 11;  // a map on which two standard libraries once nested differently
  Map ties{64, 48, std::vector<float>(64 * 48)};
  for (float& v : ties.values) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 30) / 2.0f;  // 0, 0.5, 1 (1.5 clamps)
  std::string all;
  // The parent indices are hashed along with the SVG, which pins how ties in the saddle cells nest
  // and not only the drawing.
  for (const TracedPolygon& p : traceContours(ties.view(), 0)) all += std::to_string(p.parent) + ',';
  all += traceToSvg(ties.view(), "#000000", {});
  h = 1469598103934665603ull;
  for (unsigned char c : all) h = (h ^ c) * 1099511628211ull;
  EXPECT_EQ(h, 12231831917913184422ull) << all.size();
}

}  // namespace
}  // namespace kp
