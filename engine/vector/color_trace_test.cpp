#include "engine/vector/color_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <set>

#include "engine/core/color.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/plane.h"
#include "engine/vector/svg_number.h"
#include "engine/vector/svg_validator.h"

namespace kp {
namespace {

using Paint = std::function<std::array<uint8_t, 4>(double x, double y)>;

// The image of `paint`, 4 x 4 samples per pixel averaged (anti-aliased edges, as art is exported).
Raster draw(int32_t w, int32_t h, const Paint& paint) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const auto c = paint(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
          for (int k = 0; k < 3; ++k) sum[k] += c[k] * c[3];
          sum[3] += c[3];
        }
      uint8_t* p = r.pixel(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(sum[3] > 0 ? std::lround(sum[k] / sum[3]) : 0);
      p[3] = static_cast<uint8_t>(std::lround(sum[3] / 16));
    }
  return r;
}

bool inDisc(double x, double y, double cx, double cy, double r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

// The tracer's SVG drawn at pixel centres (non-zero winding, later paths on top): the fill of
// each pixel, or "" where nothing covers it.
std::vector<std::string> render(const std::string& svg, int32_t w, int32_t h) {
  std::vector<std::string> out(static_cast<size_t>(w) * h);
  const std::regex path(R"re(<path d="([^"]*)" fill="(#[0-9a-f]{6})" transform="translate\((-?\d+),(-?\d+)\)"/>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it) {
    const std::string d = (*it)[1];
    const Vec2 offset{std::stod((*it)[3]), std::stod((*it)[4])};
    std::vector<std::pair<Vec2, Vec2>> edges;
    Vec2 cur, start;
    size_t pos = 0;
    char cmd = 0;
    std::vector<double> args;
    auto flush = [&] {
      if (cmd == 'M') cur = start = Vec2{args[0], args[1]} + offset;
      if (cmd == 'L') edges.push_back({cur, Vec2{args[0], args[1]} + offset}), cur = edges.back().second;
      if (cmd == 'C') {
        const Vec2 c1 = Vec2{args[0], args[1]} + offset, c2 = Vec2{args[2], args[3]} + offset, to = Vec2{args[4], args[5]} + offset;
        const Vec2 from = cur;
        for (int i = 1; i <= 16; ++i) {
          const Vec2 p = bezierPoint(from, c1, c2, to, i / 16.0);
          edges.push_back({cur, p});
          cur = p;
        }
      }
      if (cmd == 'Z') edges.push_back({cur, start}), cur = start;
      args.clear();
    };
    while (pos < d.size()) {
      if (std::isalpha(static_cast<unsigned char>(d[pos]))) {
        if (cmd) flush();
        cmd = d[pos++];
      } else if (d[pos] == ' ') {
        ++pos;
      } else {
        double v = 0;
        if (!scanNumber(d, pos, v)) {
          ADD_FAILURE() << d.substr(pos, 20);
          return out;
        }
        args.push_back(v);
      }
    }
    if (cmd) flush();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const Vec2 p{x + 0.5, y + 0.5};
        int winding = 0;
        for (const auto& [a, b] : edges) {
          const double side = cross(b - a, p - a);
          if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
          if (b.y <= p.y && a.y > p.y && side < 0) --winding;
        }
        if (winding != 0) out[static_cast<size_t>(y) * w + x] = (*it)[2];
      }
  }
  return out;
}

// A badge: white field, red disc, a blue square in it and a dark ring, all anti-aliased.
Raster badge(int32_t side, uint8_t backgroundAlpha) {
  const double s = side / 96.0;
  return draw(side, side, [=](double x, double y) -> std::array<uint8_t, 4> {
    if (std::fabs(x - 48 * s) < 10 * s && std::fabs(y - 48 * s) < 10 * s) return {30, 60, 200, 255};
    if (inDisc(x, y, 48 * s, 48 * s, 28 * s)) return {220, 30, 40, 255};
    if (inDisc(x, y, 48 * s, 48 * s, 36 * s)) return {20, 20, 20, 255};
    return {255, 255, 255, backgroundAlpha};
  });
}

std::set<std::string> fills(const std::string& svg) {
  std::set<std::string> out;
  const std::regex fill(R"re(fill="(#[0-9a-f]{6})")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator(); ++it) out.insert((*it)[1]);
  return out;
}

TEST(ColorTrace, StackedLayersLeaveNoGapAndKeepTheColours) {
  const Raster art = badge(96, 255);
  const std::string svg = colorTraceToSvg(art.view(), {});
  EXPECT_EQ(fills(svg).size(), 4u) << svg.substr(0, 400);
  const std::vector<std::string> drawn = render(svg, 96, 96);
  int64_t wrong = 0;
  for (int32_t y = 0; y < 96; ++y)
    for (int32_t x = 0; x < 96; ++x) {
      const std::string& got = drawn[static_cast<size_t>(y) * 96 + x];
      ASSERT_FALSE(got.empty()) << "gap at " << x << "," << y;
      // Away from the edges (all 8 neighbours alike) the colour is the pixel's own.
      bool edge = false;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = std::clamp(x + dx, 0, 95), ny = std::clamp(y + dy, 0, 95);
          edge = edge || !std::equal(art.pixel(x, y), art.pixel(x, y) + 4, art.pixel(nx, ny));
        }
      const uint8_t* p = art.pixel(x, y);
      const Rgb8 want = parseHexColor(got).value();
      if (!edge && std::abs(want.r - p[0]) + std::abs(want.g - p[1]) + std::abs(want.b - p[2]) > 6) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// Smooth shading cut into many colours meets in three- and four-colour corners everywhere; the
// fitted outlines there must not leave a pixel uncovered, with the art opaque or on transparency
// (there the pixels along the art's edge are left out: their cover is their own outline's).
TEST(ColorTrace, StackedLayersCoverSmoothShadingWithoutGaps) {
  for (const uint8_t outside : {uint8_t{255}, uint8_t{0}}) {
    const Raster art = draw(160, 120, [=](double x, double y) -> std::array<uint8_t, 4> {
      if (outside == 0 && !inDisc(x, y, 80, 60, 56)) return {0, 0, 0, 0};
      const double a = std::sin(x / 13 + std::cos(y / 17)), b = std::cos(y / 11 - x / 29), c = std::sin((x + y) / 23);
      return {static_cast<uint8_t>(128 + 110 * a), static_cast<uint8_t>(128 + 110 * b), static_cast<uint8_t>(128 + 110 * c), 255};
    });
    ColorTraceOptions options;
    options.maxColors = 48;
    const std::vector<std::string> drawn = render(colorTraceToSvg(art.view(), options), 160, 120);
    auto edge = [&](int32_t x, int32_t y) {
      bool out = false;
      for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
        out = out || (nx >= 0 && ny >= 0 && nx < 160 && ny < 120 && art.pixel(nx, ny)[3] < 128);
      return out;
    };
    int64_t gaps = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 160; ++x)
        if (art.pixel(x, y)[3] == 255 && !edge(x, y) && drawn[static_cast<size_t>(y) * 160 + x].empty()) ++gaps;
    EXPECT_EQ(gaps, 0) << "art on alpha " << int{outside};
  }
}

TEST(ColorTrace, TransparencyStaysOpenAndSpecksGo) {
  Raster art = badge(96, 0);
  // A transparent hole through the red disc, and a lone 2 x 2 speck outside the art.
  for (int32_t y = 30; y < 34; ++y)
    for (int32_t x = 46; x < 50; ++x) art.pixel(x, y)[3] = 0;
  for (int32_t y = 2; y < 4; ++y)
    for (int32_t x = 2; x < 4; ++x) std::fill_n(art.pixel(x, y), 4, uint8_t{255});
  for (Layering layering : {Layering::stacked, Layering::cutout}) {
    ColorTraceOptions options;
    options.layering = layering;
    const std::vector<std::string> drawn = render(colorTraceToSvg(art.view(), options), 96, 96);
    auto at = [&](int32_t x, int32_t y) { return drawn[static_cast<size_t>(y) * 96 + x]; };
    EXPECT_EQ(at(47, 31), "");  // the hole
    EXPECT_EQ(at(2, 2), "");    // the speck
    EXPECT_EQ(at(5, 48), "");   // outside the ring
    EXPECT_EQ(at(48, 48), "#1e3cc8");
    EXPECT_EQ(at(48, 24), "#dc1e28");
    EXPECT_EQ(at(48, 15), "#141414");
  }
}

TEST(ColorTrace, PaletteKeepsTheMostPresentColours) {
  // Four bands; with two colours the two widest survive and the others snap to the nearest.
  const Raster art = draw(80, 40, [](double x, double) -> std::array<uint8_t, 4> {
    if (x < 30) return {250, 250, 250, 255};
    if (x < 40) return {230, 230, 230, 255};
    if (x < 70) return {10, 10, 120, 255};
    return {10, 10, 150, 255};
  });
  ColorTraceOptions options;
  options.maxColors = 2;
  EXPECT_EQ(fills(colorTraceToSvg(art.view(), options)).size(), 2u);
  options.maxColors = 8;
  EXPECT_EQ(fills(colorTraceToSvg(art.view(), options)).size(), 4u);
}

TEST(ColorTrace, PaletteKeepsAnAccentOverOneMoreShade) {
  // Ten bands of blue shades (about 0.04 apart in OKLab) and an orange disc smaller than any band:
  // six colours keep the orange instead of a sixth blue.
  const Raster art = draw(200, 100, [](double x, double y) -> std::array<uint8_t, 4> {
    if (inDisc(x, y, 110, 50, 14)) return {240, 140, 30, 255};
    const int band = std::min(9, static_cast<int>(x / 20));
    return {static_cast<uint8_t>(10 + 10 * band), static_cast<uint8_t>(30 + 12 * band), static_cast<uint8_t>(120 + 14 * band), 255};
  });
  ColorTraceOptions options;
  options.maxColors = 6;
  bool orange = false;
  for (const std::string& hex : fills(colorTraceToSvg(art.view(), options))) {
    const Rgb8 c = parseHexColor(hex).value();
    orange = orange || (c.r > 200 && c.b < 80);
  }
  EXPECT_TRUE(orange);
}

TEST(ColorTrace, OutputPassesTheNormaliserAndValidator) {
  const Raster art = badge(120, 0);
  ColorTraceOptions options;
  options.simplify = 1.75;
  const NormalisedSvg out = normaliseTracerSvg(colorTraceToSvg(art.view(), options), {250, 250, {}, Tracer::color});
  EXPECT_TRUE(validateSvg(out.svg).ok);
  EXPECT_EQ(out.stats.colors, 3);
  EXPECT_EQ(out.stats.viewWidth, 120);
}

TEST(ColorTrace, EmptyAndTransparentImagesGiveAnEmptyRoot) {
  const Raster clear(10, 10);
  EXPECT_EQ(colorTraceToSvg(clear.view(), {}), R"re(<svg version="1.1" xmlns="http://www.w3.org/2000/svg" width="10" height="10"></svg>)re");
}

}  // namespace
}  // namespace kp

namespace kp {
namespace {

// The same bytes on every build: native and wasm run this case against one recorded digest.
TEST(ColorTrace, SameTextOnEveryBuild) {
  const Raster art = badge(96, 0);
  ColorTraceOptions options;
  options.colorPrecision = 7;
  options.simplify = 1;
  const std::string svg = colorTraceToSvg(art.view(), options);
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : svg) h = (h ^ c) * 1099511628211ull;
  EXPECT_EQ(h, 9854425483931397231ull) << svg.size();
}

}  // namespace
}  // namespace kp
