#include "engine/draw/path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/det_math.h"

namespace kp {
namespace {

constexpr int32_t kMaxSegments = 256;

// Unit polygon of n vertices scaled to the circle's area, one table per n (built on first use).
struct UnitPolygon {
  std::vector<PointD> points;
  explicit UnitPolygon(int32_t n) : points(n) {
    const double step = 2 * std::numbers::pi / n;
    // Area of the regular n-gon with circumradius 1 is (n/2)·sin(2π/n); scale to π.
    const double scale = std::sqrt(std::numbers::pi / (0.5 * n * det::sin(step)));
    for (int32_t k = 0; k < n; ++k) points[k] = {scale * det::cos(step * k), scale * det::sin(step * k)};
  }
};

const UnitPolygon& unitPolygon(int32_t n) {
  static std::array<std::unique_ptr<UnitPolygon>, kMaxSegments / 4 + 1> cache;
  auto& slot = cache[n / 4];
  if (!slot) slot = std::make_unique<UnitPolygon>(n);
  return *slot;
}

}  // namespace

int32_t circleSegments(double radius, double tolerancePx) {
  if (!(radius > tolerancePx)) return 8;
  // Sagitta of a chord subtending 2π/n is r(1 − cos(π/n)) ≈ r·(π/n)²/2.
  const double n = std::numbers::pi / std::sqrt(2 * tolerancePx / radius);
  const int32_t k = static_cast<int32_t>(std::ceil(std::min<double>(n, kMaxSegments) / 4)) * 4;
  return std::clamp(k, 8, kMaxSegments);
}

void Path::add(double x0, double y0, double x1, double y1) {
  edges_.push_back({x0, y0, x1, y1});
  minX_ = std::min({minX_, x0, x1});
  maxX_ = std::max({maxX_, x0, x1});
  minY_ = std::min({minY_, y0, y1});
  maxY_ = std::max({maxY_, y0, y1});
}

void Path::addPolygon(std::span<const PointD> points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const PointD& a = points[i];
    const PointD& b = points[(i + 1) % n];
    add(a.x, a.y, b.x, b.y);
  }
}

void Path::addCircle(double cx, double cy, double radius, double tolerancePx) {
  if (!(radius > 0)) return;
  const UnitPolygon& unit = unitPolygon(circleSegments(radius, tolerancePx));
  const size_t n = unit.points.size();
  for (size_t i = 0; i < n; ++i) {
    const PointD& a = unit.points[i];
    const PointD& b = unit.points[(i + 1) % n];
    add(cx + radius * a.x, cy + radius * a.y, cx + radius * b.x, cy + radius * b.y);
  }
}

}  // namespace kp
