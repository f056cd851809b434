#include "engine/vector/contour_trace.h"

#include <algorithm>
#include <numeric>

#include "engine/core/checked.h"
#include "engine/core/error.h"

namespace kp {
namespace {

// Cell edges: 0 top, 1 right, 2 bottom, 3 left. Corners: 1 top-left, 2 top-right, 4 bottom-right,
// 8 bottom-left. Segments run from the edge where the clockwise cell boundary enters the region to
// the edge where it leaves it, so the region is always on the same side of a contour and the
// segments of neighbouring cells chain up.
struct CellSegments {
  int8_t count = 0;
  int8_t from[2]{}, to[2]{};
};

class Grid {
 public:
  explicit Grid(const CoverageMap& m) : m_(m), cellsX_(int64_t{m.width} + 1), cellsY_(int64_t{m.height} + 1) {}

  [[nodiscard]] double value(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= m_.width || y >= m_.height) return 0;
    return m_.values[static_cast<size_t>(y * m_.width + x)];
  }
  [[nodiscard]] bool inside(int64_t x, int64_t y) const { return value(x, y) >= 0.5; }
  [[nodiscard]] int64_t cellsX() const { return cellsX_; }
  [[nodiscard]] int64_t cellsY() const { return cellsY_; }
  // Cell (cx, cy) for cx in -1..width-1, cy in -1..height-1, stored at (cx + 1, cy + 1).
  [[nodiscard]] int64_t cellIndex(int64_t cx, int64_t cy) const { return (cy + 1) * cellsX_ + (cx + 1); }

  [[nodiscard]] CellSegments segments(int64_t cx, int64_t cy) const {
    const bool tl = inside(cx, cy), tr = inside(cx + 1, cy), br = inside(cx + 1, cy + 1), bl = inside(cx, cy + 1);
    // Per edge on the clockwise walk: +1 entering the region, -1 leaving it.
    const bool corners[4] = {tl, tr, br, bl};
    int8_t entering[2], leaving[2];
    int n = 0, k = 0;
    for (int e = 0; e < 4; ++e) {
      const bool a = corners[e], b = corners[(e + 1) % 4];
      if (!a && b) entering[n++] = static_cast<int8_t>(e);
      if (a && !b) leaving[k++] = static_cast<int8_t>(e);
    }
    CellSegments s;
    if (n == 1) {
      s.count = 1;
      s.from[0] = entering[0];
      s.to[0] = leaving[0];
    } else if (n == 2) {
      // Saddle: join the inside corners when the mean is at least 0.5, else keep them apart.
      const double mean = (value(cx, cy) + value(cx + 1, cy) + value(cx + 1, cy + 1) + value(cx, cy + 1)) / 4;
      const bool joined = mean >= 0.5;
      s.count = 2;
      for (int i = 0; i < 2; ++i) {
        const int8_t e = entering[i];
        // Separated: each inside corner is cut off alone, so a segment leaves by the next edge
        // clockwise; joined: each outside corner is cut off, so it leaves by the previous edge.
        const int8_t target = static_cast<int8_t>(joined ? (e + 3) % 4 : (e + 1) % 4);
        s.from[i] = e;
        s.to[i] = target;
      }
    }
    return s;
  }

  // The crossing on edge `e` of cell (cx, cy), in pixel-centre coordinates.
  [[nodiscard]] Vec2 crossing(int64_t cx, int64_t cy, int e) const {
    int64_t x0 = cx, y0 = cy, x1 = cx + 1, y1 = cy;  // top
    if (e == 1) x0 = cx + 1, y0 = cy, x1 = cx + 1, y1 = cy + 1;
    if (e == 2) x0 = cx, y0 = cy + 1, x1 = cx + 1, y1 = cy + 1;
    if (e == 3) x0 = cx, y0 = cy, x1 = cx, y1 = cy + 1;
    const double a = value(x0, y0), b = value(x1, y1);
    const double t = (0.5 - a) / (b - a);
    return {static_cast<double>(x0) + t * static_cast<double>(x1 - x0) + 0.5,
            static_cast<double>(y0) + t * static_cast<double>(y1 - y0) + 0.5};
  }

 private:
  const CoverageMap& m_;
  int64_t cellsX_, cellsY_;
};

constexpr int kStepX[4] = {0, 1, 0, -1}, kStepY[4] = {-1, 0, 1, 0};

// One traced segment, for the nesting ray: its cell, polygon and end crossings.
struct SegmentRef {
  int64_t cell;
  int32_t polygon;
  Vec2 a, b;
};

double signedArea(const std::vector<Vec2>& p) {
  double s = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2 u = p[i], w = p[(i + 1) % n];
    s += u.x * w.y - w.x * u.y;
  }
  return s / 2;
}

}  // namespace

std::vector<TracedPolygon> traceContours(const CoverageMap& map, double minArea) {
  if (map.width <= 0 || map.height <= 0 || static_cast<int64_t>(map.values.size()) != checkedMul(map.width, map.height))
    throw UserError("Mapa de cobertura inválido.");
  const Grid grid(map);
  std::vector<uint8_t> used(static_cast<size_t>(checkedMul(grid.cellsX(), grid.cellsY())), 0);
  std::vector<std::vector<Vec2>> polygons;
  std::vector<SegmentRef> refs;
  for (int64_t cy = -1; cy < map.height; ++cy) {
    for (int64_t cx = -1; cx < map.width; ++cx) {
      const CellSegments cs = grid.segments(cx, cy);
      for (int s = 0; s < cs.count; ++s) {
        if (used[grid.cellIndex(cx, cy)] & (1 << cs.from[s])) continue;
        const auto id = static_cast<int32_t>(polygons.size());
        std::vector<Vec2> points;
        int64_t x = cx, y = cy;
        int from = cs.from[s];
        for (;;) {
          const int64_t cell = grid.cellIndex(x, y);
          if (used[cell] & (1 << from)) break;
          used[cell] |= static_cast<uint8_t>(1 << from);
          const CellSegments here = grid.segments(x, y);
          const int to = here.from[0] == from ? here.to[0] : here.to[1];
          const Vec2 a = grid.crossing(x, y, from), b = grid.crossing(x, y, to);
          points.push_back(b);
          refs.push_back({cell, id, a, b});
          x += kStepX[to];
          y += kStepY[to];
          from = (to + 2) % 4;
        }
        polygons.push_back(std::move(points));
      }
    }
  }
  // Nesting. Walking left from a polygon's first point, the first crossing met belongs either to the
  // innermost polygon around it or to a sibling, whose parent is then shared; this needs only the
  // segments of one cell row near the point. The rule "above counts, on the line does not" makes
  // the ray pass just below the point, so only the point's own cell row can cross it.
  std::sort(refs.begin(), refs.end(), [](const SegmentRef& a, const SegmentRef& b) { return a.cell < b.cell; });
  const auto count = static_cast<int32_t>(polygons.size());
  std::vector<double> areas(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) areas[i] = signedArea(polygons[i]);
  struct Hit {
    int32_t polygon = -1;
    bool walkerInRegion = false;
  };
  // Calls visit(crossing) for the crossings left of the point, nearest cells first, until it returns false.
  auto walkLeft = [&](int32_t poly, auto&& visit) {
    const Vec2 p = polygons[poly].front();
    const auto row = static_cast<int64_t>(std::floor(p.y - 0.5));
    const auto column = std::clamp<int64_t>(static_cast<int64_t>(std::floor(p.x - 0.5)), -1, map.width - 1);
    const int64_t rowStart = grid.cellIndex(-1, row);
    auto j = std::upper_bound(refs.begin(), refs.end(), grid.cellIndex(column, row),
                              [](int64_t c, const SegmentRef& r) { return c < r.cell; });
    while (j != refs.begin()) {
      --j;
      if (j->cell < rowStart) return;
      if (j->polygon == poly || (j->a.y > p.y) == (j->b.y > p.y)) continue;
      const double xc = j->a.x + (p.y - j->a.y) / (j->b.y - j->a.y) * (j->b.x - j->a.x);
      if (xc < p.x && !visit(*j, xc)) return;
    }
  };
  auto firstHit = [&](int32_t poly) {
    Hit hit;
    double bestX = -1e300;
    int64_t bestCell = -1;
    walkLeft(poly, [&](const SegmentRef& s, double xc) {
      if (bestCell >= 0 && s.cell < bestCell) return false;  // cells further left lie no nearer
      if (xc > bestX) bestX = xc, bestCell = s.cell, hit = {s.polygon, s.b.y > s.a.y};
      return true;
    });
    return hit;
  };
  // The contour is "outer" when the region lies inside it; then the walker is inside it exactly
  // when it stands in the region.
  auto contains = [&](const Hit& h) { return h.walkerInRegion != (areas[h.polygon] > 0); };
  // Fallback for two contours that start in the same saddle cell and see each other first: count
  // crossings along the whole ray and take the smallest polygon crossed an odd number of times.
  auto parentByParity = [&](int32_t poly) {
    std::vector<std::pair<int32_t, int32_t>> crossings;  // polygon, count
    walkLeft(poly, [&](const SegmentRef& s, double) {
      auto it = std::find_if(crossings.begin(), crossings.end(), [&](const auto& c) { return c.first == s.polygon; });
      if (it == crossings.end()) crossings.push_back({s.polygon, 1});
      else ++it->second;
      return true;
    });
    int32_t best = -1;
    for (const auto& [q, n] : crossings)
      if (n % 2 == 1 && (best < 0 || std::fabs(areas[q]) < std::fabs(areas[best]))) best = q;
    return best;
  };
  std::vector<int32_t> rawParent(static_cast<size_t>(count), -2);  // -2: not known yet
  std::vector<int32_t> chain;
  for (int32_t i = 0; i < count; ++i) {
    chain.assign(1, i);
    while (!chain.empty()) {
      const int32_t poly = chain.back();
      if (rawParent[poly] != -2) {
        chain.pop_back();
        continue;
      }
      const Hit hit = firstHit(poly);
      if (hit.polygon < 0) rawParent[poly] = -1;
      else if (contains(hit)) rawParent[poly] = hit.polygon;
      else if (rawParent[hit.polygon] != -2) rawParent[poly] = rawParent[hit.polygon];
      else if (std::find(chain.begin(), chain.end(), hit.polygon) != chain.end()) rawParent[poly] = parentByParity(poly);
      else {
        chain.push_back(hit.polygon);
        continue;
      }
      chain.pop_back();
    }
  }
  std::vector<int32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::erase_if(order, [&](int32_t i) { return polygons[i].size() < 3 || std::fabs(areas[i]) < minArea; });
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return std::fabs(areas[a]) > std::fabs(areas[b]); });
  std::vector<int32_t> sortedIndex(static_cast<size_t>(count), -1);
  for (size_t k = 0; k < order.size(); ++k) sortedIndex[order[k]] = static_cast<int32_t>(k);
  std::vector<TracedPolygon> out(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const int32_t i = order[k];
    out[k].points = std::move(polygons[i]);
    out[k].area = areas[i];
    // A dropped speck is never around a kept polygon, but skip it defensively.
    int32_t p = rawParent[i];
    while (p >= 0 && sortedIndex[p] < 0) p = rawParent[p];
    out[k].parent = p >= 0 ? sortedIndex[p] : -1;
    out[k].depth = out[k].parent >= 0 ? out[out[k].parent].depth + 1 : 0;
  }
  return out;
}

std::vector<std::string> tracePaths(const CoverageMap& map, const TraceParams& params) {
  std::vector<TracedPolygon> polygons = traceContours(map, params.minArea);
  std::vector<std::vector<int32_t>> holes(polygons.size());
  for (size_t k = 0; k < polygons.size(); ++k)
    if (polygons[k].depth % 2 == 1) holes[polygons[k].parent].push_back(static_cast<int32_t>(k));
  auto oriented = [](TracedPolygon& p, bool positive) {
    if ((p.area > 0) != positive) std::reverse(p.points.begin(), p.points.end());
  };
  std::vector<std::string> paths;
  for (size_t k = 0; k < polygons.size(); ++k) {
    if (polygons[k].depth % 2 != 0) continue;
    std::string d;
    oriented(polygons[k], true);
    appendFittedOutline(d, polygons[k].points, params);
    for (int32_t h : holes[k]) {
      oriented(polygons[h], false);
      appendFittedOutline(d, polygons[h].points, params);
    }
    paths.push_back(std::move(d));
  }
  return paths;
}

std::string traceToSvg(const CoverageMap& map, std::string_view fill, const TraceParams& params) {
  const std::vector<std::string> paths = tracePaths(map, params);
  std::string out = "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(map.width) +
                    "\" height=\"" + std::to_string(map.height) + "\">";
  for (const std::string& d : paths) out += "<path d=\"" + d + "\" fill=\"" + std::string(fill) + "\"/>";
  out += "</svg>";
  return out;
}

}  // namespace kp
