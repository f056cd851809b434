// Filled outlines as lists of straight edges in device pixels (x right, y down). Circles are
// flattened into regular polygons whose radius is enlarged so that the polygon has exactly the
// circle's area: a dot prints the ink it was sized for, whatever the segment count.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kp {

struct PointD {
  double x = 0, y = 0;
};

struct Edge {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Path {
 public:
  // A closed polygon through the points in order (the closing edge is added).
  void addPolygon(std::span<const PointD> points);
  // A circle flattened with at most `tolerancePx` between the true outline and the polygon.
  void addCircle(double cx, double cy, double radius, double tolerancePx = 0.05);
  // Removes the edges, keeping their storage for the next path.
  void rewind() { edges_.clear(), minX_ = minY_ = 1e300, maxX_ = maxY_ = -1e300; }

  [[nodiscard]] const std::vector<Edge>& edges() const { return edges_; }
  [[nodiscard]] bool empty() const { return edges_.empty(); }
  [[nodiscard]] double minX() const { return minX_; }
  [[nodiscard]] double minY() const { return minY_; }
  [[nodiscard]] double maxX() const { return maxX_; }
  [[nodiscard]] double maxY() const { return maxY_; }

 private:
  void add(double x0, double y0, double x1, double y1);
  std::vector<Edge> edges_;
  double minX_ = 1e300, minY_ = 1e300, maxX_ = -1e300, maxY_ = -1e300;
};

// Segments used for a circle of `radius` pixels: a multiple of 4 between 8 and 256.
[[nodiscard]] int32_t circleSegments(double radius, double tolerancePx);

}  // namespace kp
