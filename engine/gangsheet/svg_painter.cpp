/*
 * Paints an imported SVG document into a band of the print file. The art's pixel space is the
 * viewBox scaled so its long side is 2048 px (svgArtSize). paint maps document units through that
 * space, the item's source rectangle and the rotation onto the placement's device pixels. Each
 * visible object's path is flattened to polylines, filled with a flat colour or a gradient, then
 * stroked as a union of quads and discs. One Rasterizer does all of this, clipped to the
 * placement's part of the band, in document order.
 */
#include "engine/gangsheet/svg_painter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/det_math.h"
#include "engine/draw/rasterizer.h"
#include "engine/gangsheet/gradient_ramp.h"
#include "engine/vector/editable_path.h"

namespace kp {
namespace {

using Affine = std::array<double, 6>;  // x' = a x + c y + e, y' = b x + d y + f

// For points, the result applies n first and then m: result(p) = m(n(p)), using the a..f layout of
// Affine.
Affine multiply(const Affine& m, const Affine& n) {  // m then... m × n (n applied first)
  return {m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3],
          m[1] * n[2] + m[3] * n[3], m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

// A transform list already checked by the import: name(args) ... applied right to left.
Affine parseTransform(const std::string& text) {
  Affine m{1, 0, 0, 1, 0, 0};
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',')) ++i;
    const size_t open = text.find('(', i), close = text.find(')', i);
    // Parsing stops when no parenthesis pair remains after i.
    if (open == std::string::npos || close == std::string::npos) break;
    std::string name = text.substr(i, open - i);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }), name.end());
    std::vector<double> a;
    const char* p = text.c_str() + open + 1;
    const char* end = text.c_str() + close;
    // Numbers are read with strtod; any character that does not start one, such as a comma, is
    // skipped one at a time.
    while (p < end) {
      char* next = nullptr;
      const double v = std::strtod(p, &next);
      if (next == p) ++p;
      else a.push_back(v), p = next;
    }
    const double pi = 3.14159265358979323846;
    Affine t{1, 0, 0, 1, 0, 0};
    // An unknown name, or a known one with the wrong count of arguments, leaves the identity.
    if (name == "matrix" && a.size() == 6) t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    else if (name == "translate" && !a.empty()) t = {1, 0, 0, 1, a[0], a.size() > 1 ? a[1] : 0};
    else if (name == "scale" && !a.empty()) t = {a[0], 0, 0, a.size() > 1 ? a[1] : a[0], 0, 0};
    else if (name == "rotate" && !a.empty()) {
      const double r = a[0] * pi / 180, c = det::cos(r), s = det::sin(r);
      t = {c, s, -s, c, 0, 0};
      // rotate(angle, cx, cy) is translate(cx, cy) · rotate · translate(-cx, -cy); with two
      // arguments the centre is ignored.
      if (a.size() == 3) t = multiply(multiply(Affine{1, 0, 0, 1, a[1], a[2]}, t), Affine{1, 0, 0, 1, -a[1], -a[2]});
    } else if (name == "skewX" && !a.empty()) t = {1, 0, std::tan(a[0] * pi / 180), 1, 0, 0};
    else if (name == "skewY" && !a.empty()) t = {1, std::tan(a[0] * pi / 180), 0, 1, 0, 0};
    // Multiplying on the right makes the last transform in the list act first on points, as SVG
    // transform lists require.
    m = multiply(m, t);
    i = close + 1;
  }
  return m;
}

uint8_t hexByte(const std::string& s, size_t at) { return static_cast<uint8_t>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)); }
bool isColour(const std::string& c) { return c.size() == 7 && c[0] == '#'; }
// Only "#rrggbb" text reaches here. Alpha in 0..1 becomes 0..255, e.g. 0.5 gives lround(127.5) =
// 128.
Rgba8 colourOf(const std::string& c, double alpha) {
  return {hexByte(c, 1), hexByte(c, 3), hexByte(c, 5), static_cast<uint8_t>(std::lround(alpha * 255))};
}

// The inverse of m; nothing when it does not turn the plane into the plane.
std::optional<Affine> invert(const Affine& m) {
  const double det = m[0] * m[3] - m[1] * m[2];
  // A determinant near zero or not finite gives nothing, so a collapsed frame paints no gradient
  // instead of dividing by almost zero.
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return std::nullopt;
  // The inverse linear part is the 2×2 adjugate over det. The translation is minus that inverse
  // applied to (e, f).
  const double a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
  return Affine{a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])};
}

struct Polyline {
  std::vector<PointD> points;  // device pixels
  bool closed = false;
};

// Subpaths in device pixels, curves flattened to within about 0.1 px.
std::vector<Polyline> flatten(const EditablePath& shape, const Affine& m, double scale) {
  const auto map = [&](Vec2 p) { return PointD{m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; };
  std::vector<Polyline> lines;
  for (const Subpath& sp : shape.subpaths) {
    Polyline line;
    line.closed = sp.closed;
    Vec2 from = sp.start;
    line.points.push_back(map(from));
    for (const PathSegment& seg : sp.segments) {
      if (seg.curve) {
        // The segment count comes from the control polygon's length in device pixels: n =
        // ceil(sqrt(len / 0.4)), clamped to 1..256. For example, 40 px gives sqrt(100) = 10
        // segments.
        const double len = (distance(from, seg.c1) + distance(seg.c1, seg.c2) + distance(seg.c2, seg.to)) * scale;
        const int32_t n = std::clamp(static_cast<int32_t>(std::ceil(std::sqrt(len / 0.4))), 1, 256);
        for (int32_t k = 1; k <= n; ++k) {
          const double t = double(k) / n, u = 1 - t;
          // This is the cubic Bézier in Bernstein form at t = k/n, so the last point lands exactly
          // on seg.to.
          line.points.push_back(map(from * (u * u * u) + seg.c1 * (3 * u * u * t) + seg.c2 * (3 * u * t * t) + seg.to * (t * t * t)));
        }
      } else {
        line.points.push_back(map(seg.to));
      }
      from = seg.to;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// A polygon with a positive signed area (clockwise on screen), so that every piece of a stroke winds
// the same way and their union covers each pixel once under the non-zero rule.
void addPositive(Path& path, std::vector<PointD>& pts) {
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const PointD &a = pts[i], &b = pts[(i + 1) % pts.size()];
    // The shoelace sum, which is twice the signed area. With y growing downwards, a positive sum
    // is clockwise on screen; a zero sum drops the polygon.
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(pts.begin(), pts.end());
  if (area != 0) path.addPolygon(pts);
}

// The outline of a stroke `half` pixels either side of each polyline: a quad per segment and a disc
// at every vertex (round joins and caps).
void addStroke(Path& path, const std::vector<Polyline>& lines, double half) {
  if (!(half > 0)) return;
  // Disc sides grow by 1.5 per pixel of half-width, clamped to 8..64: a half-width of 10 px gives
  // 15 sides.
  const int32_t sides = std::clamp(static_cast<int32_t>(std::ceil(half * 1.5)), 8, 64);
  std::vector<PointD> quad(4), disc(static_cast<size_t>(sides));
  const auto addDisc = [&](PointD c) {
    for (int32_t k = 0; k < sides; ++k) {
      const double a = 2 * 3.14159265358979323846 * k / sides;
      disc[k] = {c.x + half * det::cos(a), c.y + half * det::sin(a)};
    }
    addPositive(path, disc);
  };
  for (const Polyline& line : lines) {
    const size_t n = line.points.size();
    // Closed polylines add a segment from the last point back to the first. A single point has no
    // segment but still gets a disc.
    const size_t segments = line.closed ? n : n - 1;
    for (size_t i = 0; i < segments && n >= 2; ++i) {
      const PointD a = line.points[i], b = line.points[(i + 1) % n];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      if (len <= 0) continue;
      // (nx, ny) is the segment's unit normal times half, offsetting both ends to either side.
      const double nx = -dy / len * half, ny = dx / len * half;
      quad = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
      addPositive(path, quad);
    }
    // Discs at every point, including the points of flattened curves, round both the joins and the
    // caps.
    for (const PointD& p : line.points) addDisc(p);
  }
}

// The frame of a gradient in the object's coordinates: its transform, after the object's bounding box
// when its units are fractions of it; nothing when that box has no width or height (nothing painted).
std::optional<Affine> gradientFrame(const Gradient& g, const EditablePath& shape, double scale) {
  Affine frame{1, 0, 0, 1, 0, 0};
  if (!g.userSpace) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The bounding box is taken in the object's own coordinates, before any transform, but
    // flattened with the device scale so its precision matches the fill.
    for (const Polyline& line : flatten(shape, frame, scale))
      for (const PointD& p : line.points) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    if (!(x1 > x0 && y1 > y0)) return std::nullopt;
    // Maps the unit square onto that box, so gradient coordinates 0..1 span the object.
    frame = {x1 - x0, 0, 0, y1 - y0, x0, y0};
  }
  // The gradient's own transform acts inside the frame, before it.
  return g.transform.empty() ? frame : multiply(frame, parseTransform(g.transform));
}

// Fills `path` with the object's gradient: each pixel's centre taken back into the gradient's frame.
void paintGradient(Rasterizer& rasterizer, const Path& path, const VectorObject& o, const Gradient& g, const EditablePath& shape,
                  const Affine& m, double scale, const Surface& clip) {
  const std::optional<Affine> frame = gradientFrame(g, shape, scale);
  // back maps device pixels to gradient coordinates: the frame followed by the object-to-device
  // transform m, inverted as a whole.
  const std::optional<Affine> back = frame ? invert(multiply(m, *frame)) : std::nullopt;
  if (!back) return;
  const GradientRamp ramp(g, std::clamp(o.gradientOpacity * o.opacity, 0.0, 1.0));
  const Affine& k = *back;
  rasterizer.fill(
      path,
      [&](int32_t x, int64_t y) {
        // Sampled at pixel centres; y is a row of the whole strip image, not of the band.
        const double px = x + 0.5, py = static_cast<double>(y) + 0.5;
        return ramp.at({k[0] * px + k[2] * py + k[4], k[1] * px + k[3] * py + k[5]});
      },
      clip, o.fillRule == "evenodd" ? FillRule::evenodd : FillRule::nonzero);
}

}  // namespace

void svgArtSize(const VectorDocument& d, int32_t& pxW, int32_t& pxH) {
  // A viewBox width or height that is not positive counts as 1. A 100 × 50 viewBox gives s = 20.48
  // and an art of 2048 × 1024 px.
  const double w = d.viewBox[2] > 0 ? d.viewBox[2] : 1, h = d.viewBox[3] > 0 ? d.viewBox[3] : 1;
  const double s = 2048 / std::max(w, h);
  pxW = std::max(1, static_cast<int32_t>(std::lround(w * s))), pxH = std::max(1, static_cast<int32_t>(std::lround(h * s)));
}

SvgArtPainter::SvgArtPainter(VectorDocument document, int32_t pxW, int32_t pxH)
    : document_(std::move(document)), pxW_(pxW), pxH_(pxH) {}

void SvgArtPainter::paint(const Surface& band, const PixelRect& src, const RectD& dest, int32_t rot) const {
  // The clip: a window of the band over the placement's columns and rows.
  const int32_t cx0 = std::clamp(static_cast<int32_t>(std::floor(dest.x)), 0, band.width);
  const int32_t cx1 = std::clamp(static_cast<int32_t>(std::ceil(dest.x + dest.width)), 0, band.width);
  // Columns are clamped to the band. Rows are rows of the whole strip image, intersected with the
  // band's rows.
  const int64_t ry0 = std::max<int64_t>(band.firstRow, static_cast<int64_t>(std::floor(dest.y)));
  const int64_t ry1 = std::min<int64_t>(band.firstRow + band.height, static_cast<int64_t>(std::ceil(dest.y + dest.height)));
  if (cx1 <= cx0 || ry1 <= ry0) return;
  // The clip starts at column cx0 of row ry0, keeps the band's stride and records ry0 as its first
  // row.
  const Surface clip{band.row(static_cast<int32_t>(ry0 - band.firstRow)) + 4 * int64_t{cx0}, cx1 - cx0, static_cast<int32_t>(ry1 - ry0),
                     band.strideBytes, ry0};
  // Document units → art pixels → source rectangle on the unrotated target → turned → the clip's columns.
  const bool turned = rot == 90 || rot == 270;
  // a × b is the target before turning; for 90 or 270 the placement's width and height are
  // exchanged.
  const double a = turned ? dest.height : dest.width, b = turned ? dest.width : dest.height;
  // The same scale as svgArtSize, so src, given in art pixels, lines up with the document.
  const double s = 2048 / std::max(document_.viewBox[2] > 0 ? document_.viewBox[2] : 1, document_.viewBox[3] > 0 ? document_.viewBox[3] : 1);
  const double kx = a / src.w, ky = b / src.h;
  // A document point becomes an art pixel (times s after subtracting the viewBox origin), then has
  // the source rectangle's origin subtracted, and is scaled so that src.w × src.h fills a × b.
  Affine toTarget{kx * s, 0, 0, ky * s, kx * (-document_.viewBox[0] * s - src.x), ky * (-document_.viewBox[1] * s - src.y)};
  Affine turn{1, 0, 0, 1, 0, 0};
  // For 90 a point (x, y) goes to (b − y, x), so the unrotated top-left lands at the top-right of
  // the b-wide box, a clockwise turn. The 180 and 270 cases also keep the result inside the box.
  if (rot == 90) turn = {0, 1, -1, 0, b, 0};
  else if (rot == 180) turn = {-1, 0, 0, -1, a, b};
  else if (rot == 270) turn = {0, -1, 1, 0, 0, a};
  // x shifts by dest.x − cx0 because clip column 0 is band column cx0; y stays in strip rows,
  // matching the clip's first row.
  const Affine place = multiply(Affine{1, 0, 0, 1, dest.x - cx0, dest.y}, multiply(turn, toTarget));
  Rasterizer rasterizer;
  Path path;
  for (const VectorObject& o : document_.objects) {
    if (o.hidden) continue;
    EditablePath shape;
    try {
      // An object whose path data fails to parse is skipped; the other objects are still drawn.
      shape = parsePathData(o.d);
    } catch (const std::exception&) {
      continue;
    }
    const Affine m = o.transform.empty() ? place : multiply(place, parseTransform(o.transform));
    // sqrt|det| is the mean linear scale of m, used for flattening precision and to turn stroke
    // widths into pixels.
    const double scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    const std::vector<Polyline> lines = flatten(shape, m, scale);
    const double fillAlpha = std::clamp(o.fillOpacity * o.opacity, 0.0, 1.0);
    const bool gradient = o.fillGradient >= 0 && o.fillGradient < static_cast<int32_t>(document_.gradients.size());
    // A fill needs a "#rrggbb" colour even when the gradient index is valid. A gradient is painted
    // even at fill opacity 0, because its opacity comes from gradientOpacity × opacity.
    if (isColour(o.fill) && (fillAlpha > 0 || gradient)) {
      path.rewind();
      for (const Polyline& line : lines)
        if (line.points.size() >= 3) path.addPolygon(line.points);
      if (!path.empty() && gradient)
        paintGradient(rasterizer, path, o, document_.gradients[o.fillGradient], shape, m, scale, clip);
      else if (!path.empty())
        rasterizer.fill(path, colourOf(o.fill, fillAlpha), clip, o.fillRule == "evenodd" ? FillRule::evenodd : FillRule::nonzero);
    }
    const double strokeAlpha = std::clamp(o.strokeOpacity * o.opacity, 0.0, 1.0);
    if (isColour(o.stroke) && strokeAlpha > 0 && o.strokeWidth > 0) {
      path.rewind();
      // Half the stroke width, in pixels. The same Path is rewound and reused for the object's
      // fill and its stroke.
      addStroke(path, lines, o.strokeWidth * scale / 2);
      if (!path.empty()) rasterizer.fill(path, colourOf(o.stroke, strokeAlpha), clip);
    }
  }
}

}  // namespace kp
