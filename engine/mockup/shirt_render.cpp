/*
 * Paints the simulated shirt in a given colour. Each covered pixel is mapped back to world units
 * through the frame. Its colour starts flat, is darkened inside the collar opening, screened with
 * the fabric light map and multiplied by the shadow map, then overlaid with a fixed noise tile
 * and, at large enough scales, a knit tile. Seams and the collar rib are stroked as filled quads
 * on a separate layer, which is blended over the colour. The silhouette coverage becomes the
 * output alpha.
 */
#include "engine/mockup/shirt_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/draw/rasterizer.h"
#include "engine/mockup/shirt_outline.h"

namespace kp {
namespace {

struct Stroke {
  double width;
  Rgba8 colour;
  std::vector<double> dash;  // on, off lengths in units; empty: solid
  bool roundCaps = false;
};

// Stroke pieces of a polyline (pixels) as filled quads, with round caps when asked.
void addStroke(Path& path, const std::vector<PointD>& pts, double widthPx, const std::vector<double>& dashPx, bool roundCaps) {
  // Dashes carry over from one polyline segment to the next: dashLeft is what remains of the
  // current on or off length, and with no pattern it is so large that the whole line is one on
  // run.
  const double hw = widthPx / 2;
  size_t dashIndex = 0;
  double dashLeft = dashPx.empty() ? 1e300 : dashPx[0];
  bool on = true;
  auto quad = [&](PointD a, PointD b) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0) return;
    const double nx = -(b.y - a.y) / len * hw, ny = (b.x - a.x) / len * hw;
    const PointD q[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    // Each straight piece becomes a rectangle reaching hw on each side; with round caps a circle
    // at its end fills the joins between pieces.
    path.addPolygon(q);
    if (roundCaps) path.addCircle(b.x, b.y, hw);
  };
  if (roundCaps && !pts.empty()) path.addCircle(pts[0].x, pts[0].y, hw);
  for (size_t i = 1; i < pts.size(); ++i) {
    PointD a = pts[i - 1];
    const PointD b = pts[i];
    double segLeft = std::hypot(b.x - a.x, b.y - a.y);
    while (segLeft > 0) {
      const double take = std::min(segLeft, dashLeft);
      const double t = take / segLeft;
      const PointD m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      if (on) quad(a, m);
      a = m, segLeft -= take, dashLeft -= take;
      // The tolerance absorbs rounding when a dash ends at a segment end. Even indices are on and
      // odd ones off, so {7, 6} draws 7 and skips 6.
      if (dashLeft <= 1e-9) {
        dashIndex = (dashIndex + 1) % dashPx.size();
        dashLeft = dashPx[dashIndex];
        on = dashIndex % 2 == 0;
        if (on && roundCaps) path.addCircle(a.x, a.y, hw);
      }
    }
  }
}

Outline quadLine(PointD a, PointD c, PointD b) { return {a, {{true, c, b}}}; }
Outline line(PointD a, PointD b) { return {a, {{false, {}, b}}}; }

// With t = 0.5 both branches return b, so a mid-grey noise or knit sample leaves the colour
// unchanged.
double overlay(double b, double t) { return b < 0.5 ? 2 * b * t : 1 - 2 * (1 - b) * (1 - t); }

// The 24 × 24 knit tile: grey with two V strokes, dark then light, at 2 × 3 positions.
Raster knitTile(int32_t size) {
  Raster tile(size, size);
  for (size_t i = 0; i < tile.pixels.size(); i += 4) tile.pixels[i] = tile.pixels[i + 1] = tile.pixels[i + 2] = 128, tile.pixels[i + 3] = 255;
  // k scales the 24-unit design to the requested size; the second, light pass is shifted up and
  // left by a fraction of a unit.
  const double k = size / 24.0;
  Rasterizer r;
  const Surface s{tile.pixels.data(), size, size, int64_t{size} * 4, 0};
  for (int pass = 0; pass < 2; ++pass) {
    Path p;
    const double off = pass ? -0.5 : 0, offY = pass ? -0.4 : 0;
    for (int cx = 0; cx < 2; ++cx)
      for (int cy = 0; cy < 3; ++cy) {
        const double ox = cx * 12 + off, oy = cy * 8 + offY;
        for (double sx : {2.0, 10.0})
          addStroke(p, {{(ox + sx) * k, (oy + 1.2) * k}, {(ox + 6) * k, (oy + 7) * k}}, (pass ? 1.7 : 3.6) * k, {}, true);
      }
    // The dark strokes are filled first and the thinner light strokes over them.
    r.fill(p, pass ? Rgba8{235, 235, 235, 230} : Rgba8{40, 40, 40, 191}, s);
  }
  return tile;
}

}  // namespace

double knitAlpha(double s) {
  // The knit fades in with scale: 0 up to s = 0.5, then linear to 1 at s = 5/3, times 0.3. Values
  // under 0.01 become 0, so the tile is skipped.
  const double a = std::min(1.0, std::max(0.0, (6 * s - 3) / 7)) * 0.3;
  return a < 0.01 ? 0 : a;
}

ShirtFrame standardGarmentFrame() {
  // The frame scales by k about the horizontal centre 500 and shifts vertically, so that world y =
  // 205 lands on 140.5.
  const double k = 524.92 / 612;
  return {k, 500 - 500 * k, 140.5 - 205 * k};
}

Raster renderSimulatedShirt(Rgb8 colour, int32_t widthPx, const FabricMaps& fabric, ShirtFrame frame) {
  const double px = widthPx / kWorldWidth;  // pixels per world unit of the picture
  // H keeps the 1000 : 1100 proportion of the scene, rounded; 500 pixels wide gives 550.
  const int32_t W = widthPx, H = static_cast<int32_t>(std::floor(kWorldHeight * px + 0.5));
  // From here on, units are the shirt's: s pixels per unit, drawn moved by `offset` pixels.
  const double s = px * frame.k;
  const PointD offset{frame.dx * px, frame.dy * px};
  const size_t n = static_cast<size_t>(W) * H;
  const std::vector<uint8_t> cover = outlineCoverage(shirtSilhouette(), s, W, H, offset);
  const std::vector<uint8_t> collar = outlineCoverage(collarOpening(), s, W, H, offset);
  std::vector<float> rgb(n * 3);
  const double col[3] = {colour.r / 255.0, colour.g / 255.0, colour.b / 255.0};
  const double lum = 0.2126 * col[0] + 0.7152 * col[1] + 0.0722 * col[2];
  const double lightAlpha = 0.5 - 0.34 * lum;
  const double knit = knitAlpha(s);
  const Raster tile = knitTile(24);

  // Map samples (bilinear, clamped) at this pixel's centre.
  auto sample = [&](const std::vector<uint8_t>& map, double wx, double wy) {
    // World units times the map's scale, minus half a pixel to reach sample centres, clamped so
    // that points off the map take the edge values.
    const double fx = std::clamp(wx * fabric.scale - 0.5, 0.0, fabric.w - 1.0), fy = std::clamp(wy * fabric.scale - 0.5, 0.0, fabric.h - 1.0);
    const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
    const int32_t x1 = std::min(fabric.w - 1, x0 + 1), y1 = std::min(fabric.h - 1, y0 + 1);
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&](int32_t x, int32_t y) { return map[static_cast<size_t>(y) * fabric.w + x] / 255.0; };
    return (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
  };
  std::vector<uint8_t> noise(160 * 160);
  uint32_t state = 12345;
  // A fixed-seed linear congruential generator fills a 160 × 160 tile with values from 110 to 237,
  // so every render gets the same noise.
  for (uint8_t& v : noise) state = state * 1664525u + 1013904223u, v = static_cast<uint8_t>(110 + (state >> 24) / 2);

  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      const size_t i = static_cast<size_t>(y) * W + x;
      const double wx = (x + 0.5 - offset.x) / s, wy = (y + 0.5 - offset.y) / s;
      // Uncovered pixels keep rgb at 0 and end with alpha 0.
      if (cover[i] == 0) continue;
      const double c = collar[i] / 255.0;
      const double L = sample(fabric.light, wx, wy), S = sample(fabric.shadow, wx, wy);
      // The noise repeats every 160 world units; % keeps the sign of negative coordinates, so 160
      // is added before the second modulo.
      const int32_t nx = static_cast<int32_t>(std::floor(wx)) % 160, ny = static_cast<int32_t>(std::floor(wy)) % 160;
      const double nz = noise[(ny + 160) % 160 * 160 + (nx + 160) % 160] / 255.0;
      double kt[3] = {0.5, 0.5, 0.5};
      if (knit > 0) {
        // The knit tile repeats every 6 world units at 4 tile pixels per unit, sampled bilinearly
        // with wraparound.
        const double tx = (wx - 6 * std::floor(wx / 6)) * 4 - 0.5, ty = (wy - 6 * std::floor(wy / 6)) * 4 - 0.5;
        const int32_t x0 = static_cast<int32_t>(std::floor(tx)), y0 = static_cast<int32_t>(std::floor(ty));
        const double fx = tx - x0, fy = ty - y0;
        for (int ch = 0; ch < 3; ++ch) {
          auto at = [&](int32_t a, int32_t b) { return tile.pixel((a + 24) % 24, (b + 24) % 24)[ch] / 255.0; };
          kt[ch] = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        }
      }
      for (int ch = 0; ch < 3; ++ch) {
        // Inside the collar opening the colour moves toward 62 % of itself in proportion to the
        // collar coverage.
        double v = col[ch] * (1 - c) + col[ch] * 0.62 * c;
        // Screen with the light map, weighted by lightAlpha = 0.5 − 0.34 × luminance: 0.5 for
        // black, 0.16 for white.
        v += ((1 - (1 - v) * (1 - L)) - v) * lightAlpha;
        v *= S;
        // The noise is overlaid at a tenth of its strength, the knit at the strength knitAlpha
        // gives.
        v += (overlay(v, nz) - v) * 0.1;
        if (knit > 0) v += (overlay(v, kt[ch]) - v) * knit;
        rgb[i * 3 + ch] = static_cast<float>(v);
      }
    }
  }

  // Seams and collar rib on a layer of their own, composited over the colour (the silhouette's alpha clips them).
  Raster layer(W, H);
  const Surface surf{layer.pixels.data(), W, H, int64_t{W} * 4, 0};
  Rasterizer r;
  // Dash lengths and widths are in world units; they are scaled by s before the polyline is
  // stroked in pixels.
  auto stroke = [&](const Outline& o, const Stroke& st) {
    Path p;
    std::vector<double> dash;
    for (double d : st.dash) dash.push_back(d * s);
    addStroke(p, flatten(o, s, offset), st.width * s, dash, st.roundCaps);
    r.fill(p, st.colour, surf);
  };
  const Rgba8 seam{0, 0, 0, 46};
  stroke(quadLine({196, 1008}, {500, 1040}, {806, 1008}), {2, seam, {7, 6}});
  stroke(line({27, 311}, {156, 394}), {2, seam, {7, 6}});
  stroke(line({973, 311}, {844, 394}), {2, seam, {7, 6}});
  stroke(quadLine({158, 142}, {210, 300}, {194, 372}), {2, {0, 0, 0, 41}, {}});
  stroke(quadLine({842, 142}, {790, 300}, {806, 372}), {2, {0, 0, 0, 41}, {}});
  const auto mix10 = [&](uint8_t v) { return static_cast<uint8_t>(std::floor(v * 0.9 + 0.5)); };
  // The rib is 30 units wide with round caps, in the shirt colour scaled by 0.9 and rounded.
  stroke(collarRib(), {30, {mix10(colour.r), mix10(colour.g), mix10(colour.b), 255}, {}, true});
  stroke(quadLine({392, 78}, {500, 214}, {608, 78}), {3, {255, 255, 255, 41}, {2, 5}});

  Raster out(W, H);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* l = layer.pixels.data() + i * 4;
    const double a = l[3] / 255.0;
    for (int ch = 0; ch < 3; ++ch) {
      // The stroke layer is blended over by its alpha, and the result is clamped and rounded to
      // bytes.
      const double v = rgb[i * 3 + ch] * (1 - a) + l[ch] / 255.0 * a;
      out.pixels[i * 4 + ch] = static_cast<uint8_t>(std::floor(std::clamp(v, 0.0, 1.0) * 255 + 0.5));
    }
    // The output alpha is the silhouette coverage, so strokes outside the silhouette do not show.
    out.pixels[i * 4 + 3] = cover[i];
  }
  return out;
}

}  // namespace kp
