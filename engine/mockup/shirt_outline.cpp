/*
 * Holds the shirt's outlines as fixed world-unit shapes and turns them into pixels. flatten
 * evaluates each quadratic piece at evenly spaced parameters after scaling and offset, and the
 * resulting polygon either feeds a path or is filled by the rasterizer into a buffer whose alpha
 * is read back as coverage.
 */
#include "engine/mockup/shirt_outline.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/rasterizer.h"

namespace kp {
namespace {

OutlinePiece L(double x, double y) { return {false, {}, {x, y}}; }
OutlinePiece Q(double cx, double cy, double x, double y) { return {true, {cx, cy}, {x, y}}; }

}  // namespace

const Outline& shirtSilhouette() {
  // Built on first call and then shared; the last piece ends at (158, 142), and the polygon closes
  // back to the start point (385, 62).
  static const Outline o{{385, 62},
                         {Q(500, 205, 615, 62), L(842, 142), Q(915, 178, 985, 330), L(856, 412), Q(830, 395, 806, 372),
                          L(816, 1040), Q(500, 1072, 184, 1040), L(194, 372), Q(170, 395, 144, 412), L(15, 330),
                          Q(85, 178, 158, 142)}};
  return o;
}

const Outline& collarOpening() {
  // Two curves go out to (615, 62) and back, so the outline ends on its start point, and flatten
  // drops that repeat.
  static const Outline o{{385, 62}, {Q(500, 14, 615, 62), Q(500, 205, 385, 62)}};
  return o;
}

const Outline& collarRib() {
  static const Outline o{{385, 62}, {Q(500, 205, 615, 62)}};
  return o;
}

PointD quadPoint(PointD p0, PointD p1, PointD p2, double u) {
  const double a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, c = u * u;
  return {a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
}

std::vector<PointD> flatten(const Outline& outline, double scale, PointD offset, double maxStepPx) {
  std::vector<PointD> pts{{outline.start.x * scale + offset.x, outline.start.y * scale + offset.y}};
  PointD at = outline.start;
  for (const OutlinePiece& p : outline.pieces) {
    if (p.quad) {
      // The length is estimated by the control polygon, which is never shorter than the curve, so
      // pieces stay within maxStepPx; every curve gets at least two pieces.
      const double len = (std::hypot(p.control.x - at.x, p.control.y - at.y) + std::hypot(p.to.x - p.control.x, p.to.y - p.control.y)) * scale;
      const int n = std::max(2, static_cast<int>(std::ceil(len / maxStepPx)));
      for (int i = 1; i <= n; ++i) {
        // i starts at 1 because the curve's start point is already in the list.
        const PointD q = quadPoint(at, p.control, p.to, static_cast<double>(i) / n);
        pts.push_back({q.x * scale + offset.x, q.y * scale + offset.y});
      }
    } else {
      pts.push_back({p.to.x * scale + offset.x, p.to.y * scale + offset.y});
    }
    at = p.to;
  }
  // The closing point is dropped only when it repeats the first exactly; the path closes the
  // polygon itself.
  if (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  return pts;
}

Path silhouettePath(double scale) {
  Path path;
  const std::vector<PointD> pts = flatten(shirtSilhouette(), scale);
  path.addPolygon(pts);
  return path;
}

std::vector<uint8_t> outlineCoverage(const Outline& outline, double scale, int32_t w, int32_t h, PointD offset) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  Path path;
  path.addPolygon(flatten(outline, scale, offset));
  Rasterizer r;
  // Opaque white is filled into a zeroed buffer, and only its alpha channel is read back as
  // coverage.
  r.fill(path, Rgba8{255, 255, 255, 255}, Surface{rgba.data(), w, h, int64_t{w} * 4, 0});
  std::vector<uint8_t> cov(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < cov.size(); ++i) cov[i] = rgba[i * 4 + 3];
  return cov;
}

}  // namespace kp
