#include "engine/gangsheet/svg_painter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/det_math.h"
#include "engine/draw/rasterizer.h"
#include "engine/vector/editable_path.h"

namespace kp {
namespace {

using Affine = std::array<double, 6>;  // x' = a x + c y + e, y' = b x + d y + f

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
    if (open == std::string::npos || close == std::string::npos) break;
    std::string name = text.substr(i, open - i);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }), name.end());
    std::vector<double> a;
    const char* p = text.c_str() + open + 1;
    const char* end = text.c_str() + close;
    while (p < end) {
      char* next = nullptr;
      const double v = std::strtod(p, &next);
      if (next == p) ++p;
      else a.push_back(v), p = next;
    }
    const double pi = 3.14159265358979323846;
    Affine t{1, 0, 0, 1, 0, 0};
    if (name == "matrix" && a.size() == 6) t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    else if (name == "translate" && !a.empty()) t = {1, 0, 0, 1, a[0], a.size() > 1 ? a[1] : 0};
    else if (name == "scale" && !a.empty()) t = {a[0], 0, 0, a.size() > 1 ? a[1] : a[0], 0, 0};
    else if (name == "rotate" && !a.empty()) {
      const double r = a[0] * pi / 180, c = det::cos(r), s = det::sin(r);
      t = {c, s, -s, c, 0, 0};
      if (a.size() == 3) t = multiply(multiply(Affine{1, 0, 0, 1, a[1], a[2]}, t), Affine{1, 0, 0, 1, -a[1], -a[2]});
    } else if (name == "skewX" && !a.empty()) t = {1, 0, std::tan(a[0] * pi / 180), 1, 0, 0};
    else if (name == "skewY" && !a.empty()) t = {1, std::tan(a[0] * pi / 180), 0, 1, 0, 0};
    m = multiply(m, t);
    i = close + 1;
  }
  return m;
}

uint8_t hexByte(const std::string& s, size_t at) { return static_cast<uint8_t>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)); }

}  // namespace

void svgArtSize(const VectorDocument& d, int32_t& pxW, int32_t& pxH) {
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
  const int64_t ry0 = std::max<int64_t>(band.firstRow, static_cast<int64_t>(std::floor(dest.y)));
  const int64_t ry1 = std::min<int64_t>(band.firstRow + band.height, static_cast<int64_t>(std::ceil(dest.y + dest.height)));
  if (cx1 <= cx0 || ry1 <= ry0) return;
  const Surface clip{band.row(static_cast<int32_t>(ry0 - band.firstRow)) + 4 * int64_t{cx0}, cx1 - cx0, static_cast<int32_t>(ry1 - ry0),
                     band.strideBytes, ry0};
  // Document units → art pixels → source rectangle on the unrotated target → turned → the clip's columns.
  const bool turned = rot == 90 || rot == 270;
  const double a = turned ? dest.height : dest.width, b = turned ? dest.width : dest.height;
  const double s = 2048 / std::max(document_.viewBox[2] > 0 ? document_.viewBox[2] : 1, document_.viewBox[3] > 0 ? document_.viewBox[3] : 1);
  const double kx = a / src.w, ky = b / src.h;
  Affine toTarget{kx * s, 0, 0, ky * s, kx * (-document_.viewBox[0] * s - src.x), ky * (-document_.viewBox[1] * s - src.y)};
  Affine turn{1, 0, 0, 1, 0, 0};
  if (rot == 90) turn = {0, 1, -1, 0, b, 0};
  else if (rot == 180) turn = {-1, 0, 0, -1, a, b};
  else if (rot == 270) turn = {0, -1, 1, 0, 0, a};
  const Affine place = multiply(Affine{1, 0, 0, 1, dest.x - cx0, dest.y}, multiply(turn, toTarget));
  Rasterizer rasterizer;
  Path path;
  std::vector<PointD> points;
  for (const VectorObject& o : document_.objects) {
    if (o.hidden || o.fill.size() != 7 || o.fill[0] != '#') continue;
    const double alpha = std::clamp(o.fillOpacity * o.opacity, 0.0, 1.0);
    if (alpha <= 0) continue;
    EditablePath shape;
    try {
      shape = parsePathData(o.d);
    } catch (const std::exception&) {
      continue;
    }
    const Affine m = o.transform.empty() ? place : multiply(place, parseTransform(o.transform));
    const double scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    const auto map = [&](Vec2 p) { return PointD{m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; };
    path.rewind();
    for (const Subpath& sp : shape.subpaths) {
      points.clear();
      Vec2 from = sp.start;
      points.push_back(map(from));
      for (const PathSegment& seg : sp.segments) {
        if (seg.curve) {
          const double len = (distance(from, seg.c1) + distance(seg.c1, seg.c2) + distance(seg.c2, seg.to)) * scale;
          const int32_t n = std::clamp(static_cast<int32_t>(std::ceil(std::sqrt(len / 0.4))), 1, 256);
          for (int32_t k = 1; k <= n; ++k) {
            const double t = double(k) / n, u = 1 - t;
            const Vec2 q = from * (u * u * u) + seg.c1 * (3 * u * u * t) + seg.c2 * (3 * u * t * t) + seg.to * (t * t * t);
            points.push_back(map(q));
          }
        } else {
          points.push_back(map(seg.to));
        }
        from = seg.to;
      }
      if (points.size() >= 3) path.addPolygon(points);
    }
    if (path.empty()) continue;
    const Rgba8 colour{hexByte(o.fill, 1), hexByte(o.fill, 3), hexByte(o.fill, 5), static_cast<uint8_t>(std::lround(alpha * 255))};
    rasterizer.fill(path, colour, clip, o.fillRule == "evenodd" ? FillRule::evenodd : FillRule::nonzero);
  }
}

}  // namespace kp
