#include "engine/draw/rasterizer.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

struct Box {
  int32_t x0, x1;  // columns [x0, x1) of the surface
  int64_t y0, y1;  // virtual rows [y0, y1)
};

// Adds one piece of an edge lying within a single row: x goes from xa to xb while y advances by
// dy (> 0), `dir` is +1 downward, −1 upward. `acc` points at the row's accumulators, indexed by
// column − box.x0; x is in surface columns, already clipped to [x0, x1].
void accumulateRowPiece(float* acc, int32_t boxX0, double xa, double xb, double dy, double dir) {
  const double d = dir * dy;
  const double lo = std::min(xa, xb), hi = std::max(xa, xb);
  const double loFloor = std::floor(lo);
  const int32_t loI = static_cast<int32_t>(loFloor) - boxX0;
  const double hiCeil = std::ceil(hi);
  const int32_t hiI = static_cast<int32_t>(hiCeil) - boxX0;
  if (hiI <= loI + 1) {
    const double xm = 0.5 * (xa + xb) - loFloor;  // mean x inside the column
    acc[loI] += static_cast<float>(d - d * xm);
    acc[loI + 1] += static_cast<float>(d * xm);
    return;
  }
  const double s = 1 / (hi - lo);
  const double loF = lo - loFloor;
  const double hiF = hi - hiCeil + 1;
  const double a0 = 0.5 * s * (1 - loF) * (1 - loF);
  const double am = 0.5 * s * hiF * hiF;
  acc[loI] += static_cast<float>(d * a0);
  if (hiI == loI + 2) {
    acc[loI + 1] += static_cast<float>(d * (1 - a0 - am));
  } else {
    const double a1 = s * (1.5 - loF);
    acc[loI + 1] += static_cast<float>(d * (a1 - a0));
    for (int32_t i = loI + 2; i < hiI - 1; ++i) acc[i] += static_cast<float>(d * s);
    const double a2 = a1 + (hiI - loI - 3) * s;
    acc[hiI - 1] += static_cast<float>(d * (1 - a2 - am));
  }
  acc[hiI] += static_cast<float>(d * am);
}

// An edge with x inside [box.x0, box.x1]: clip to the box rows and walk its rows. x at each row
// boundary is computed from the edge's own end points, so it does not depend on the box.
void accumulateEdge(std::vector<float>& cells, int32_t stride, const Box& box, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  double dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1), std::swap(y0, y1);
    dir = -1;
  }
  const double top = std::max(y0, static_cast<double>(box.y0));
  const double bottom = std::min(y1, static_cast<double>(box.y1));
  if (top >= bottom) return;
  const double dxdy = (x1 - x0) / (y1 - y0);
  auto xAt = [&](double y) { return y <= y0 ? x0 : y >= y1 ? x1 : x0 + (y - y0) * dxdy; };
  const int64_t rowFirst = static_cast<int64_t>(std::floor(top));
  const int64_t rowEnd = static_cast<int64_t>(std::ceil(bottom));
  for (int64_t row = rowFirst; row < rowEnd; ++row) {
    const double ya = std::max(top, static_cast<double>(row));
    const double yb = std::min(bottom, static_cast<double>(row + 1));
    if (yb <= ya) continue;
    float* acc = cells.data() + (row - box.y0) * stride;
    accumulateRowPiece(acc, box.x0, xAt(ya), xAt(yb), yb - ya, dir);
  }
}

// Splits the edge at the box's left and right columns: parts left of the box act as a vertical
// edge on its left side (they cover everything to their right), parts right of it cover nothing.
void addEdge(std::vector<float>& cells, int32_t stride, const Box& box, const Edge& e) {
  const double left = box.x0, right = box.x1;
  double ts[5] = {0, 0, 0, 0, 0};
  int n = 1;
  const double dx = e.x1 - e.x0;
  for (const double bound : {left, right}) {
    if (dx != 0) {
      const double t = (bound - e.x0) / dx;
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
  ts[n++] = 1;
  for (int i = 0; i + 1 < n; ++i) {
    const double ta = ts[i], tb = ts[i + 1];
    if (tb <= ta) continue;
    const double xa = ta == 0 ? e.x0 : ta == 1 ? e.x1 : e.x0 + ta * dx;
    const double xb = tb == 1 ? e.x1 : e.x0 + tb * dx;
    const double ya = ta == 0 ? e.y0 : ta == 1 ? e.y1 : e.y0 + ta * (e.y1 - e.y0);
    const double yb = tb == 1 ? e.y1 : e.y0 + tb * (e.y1 - e.y0);
    const double xm = 0.5 * (xa + xb);
    if (xm >= right) continue;
    if (xm <= left) accumulateEdge(cells, stride, box, left, ya, left, yb);
    else accumulateEdge(cells, stride, box, std::clamp(xa, left, right), ya, std::clamp(xb, left, right), yb);
  }
}

}  // namespace

// Calls blend(pixel, column, virtual row, coverage) for every pixel the path covers.
template <class Blend>
void Rasterizer::cover(const Path& path, const Surface& target, FillRule rule, const Blend& blend) {
  if (path.empty() || target.width <= 0 || target.height <= 0) return;
  Box box;
  box.x0 = static_cast<int32_t>(std::clamp(std::floor(path.minX()), 0.0, double(target.width)));
  box.x1 = static_cast<int32_t>(std::clamp(std::ceil(path.maxX()), 0.0, double(target.width)));
  box.y0 = static_cast<int64_t>(std::clamp(std::floor(path.minY()), double(target.firstRow), double(target.firstRow + target.height)));
  box.y1 = static_cast<int64_t>(std::clamp(std::ceil(path.maxY()), double(target.firstRow), double(target.firstRow + target.height)));
  // A path entirely left of the surface still covers nothing: its winding closes within each row.
  if (box.y1 <= box.y0 || path.minX() >= target.width) return;
  if (box.x1 <= box.x0) return;
  const int32_t stride = box.x1 - box.x0 + 2;
  const int64_t rows = box.y1 - box.y0;
  cells_.assign(static_cast<size_t>(stride * rows), 0.0f);
  for (const Edge& e : path.edges()) addEdge(cells_, stride, box, e);
  for (int64_t r = 0; r < rows; ++r) {
    float* acc = cells_.data() + r * stride;
    uint8_t* px = target.row(static_cast<int32_t>(box.y0 + r - target.firstRow)) + 4 * int64_t{box.x0};
    float sum = 0;
    for (int32_t i = 0; i < box.x1 - box.x0; ++i, px += 4) {
      sum += acc[i];
      float covered = std::min(1.0f, std::fabs(sum));
      if (rule == FillRule::evenodd) {
        const float w = std::fmod(std::fabs(sum), 2.0f);  // winding area folded onto 0..1..0
        covered = w > 1 ? 2 - w : w;
      }
      if (covered > 0) blend(px, box.x0 + i, box.y0 + r, covered);
    }
  }
}

void Rasterizer::fill(const Path& path, Rgba8 color, const Surface& target, FillRule rule) {
  cover(path, target, rule, [&](uint8_t* px, int32_t, int64_t, float c) { blendOver(px, color, c); });
}

void Rasterizer::fill(const Path& path, const Shade& shade, const Surface& target, FillRule rule) {
  cover(path, target, rule, [&](uint8_t* px, int32_t x, int64_t y, float c) { blendOver(px, shade(x, y), c); });
}

}  // namespace kp
