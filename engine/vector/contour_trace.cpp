#include "engine/vector/contour_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "engine/core/checked.h"
#include "engine/core/error.h"

namespace kp {
namespace {

// Cell (cx, cy) has the pixels (cx, cy), (cx + 1, cy), (cx + 1, cy + 1) and (cx, cy + 1) as corners,
// for cx in -1..width-1 and cy in -1..height-1; pixels outside the map count as 0. Cell edges: 0 top,
// 1 right, 2 bottom, 3 left. Corners: 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left.
// Segments run from the edge where the clockwise cell boundary enters the region to the edge where
// it leaves it, so the region is always on the same side of a contour and the segments of
// neighbouring cells chain up.
struct CellCase {
  int8_t count = 0;
  int8_t entering[2]{}, leaving = 0;  // the edges, in edge order; `leaving` for a single segment
};

constexpr std::array<CellCase, 16> makeCellCases() {
  std::array<CellCase, 16> cases{};
  for (int mask = 0; mask < 16; ++mask) {
    CellCase& c = cases[mask];
    for (int e = 0; e < 4; ++e) {
      const bool a = (mask >> e) & 1, b = (mask >> ((e + 1) % 4)) & 1;
      if (!a && b) c.entering[c.count++] = static_cast<int8_t>(e);
      if (a && !b) c.leaving = static_cast<int8_t>(e);
    }
  }
  return cases;
}
constexpr std::array<CellCase, 16> kCellCases = makeCellCases();

// The crossing of the 0.5 level between the pixels (x0, y0) (value a) and (x0 + dx, y0 + dy) (value
// b), in pixel-centre coordinates.
Vec2 crossing(double a, double b, int64_t x0, int64_t y0, int64_t dx, int64_t dy) {
  const double t = (0.5 - a) / (b - a);
  return {static_cast<double>(x0) + t * static_cast<double>(dx) + 0.5,
          static_cast<double>(y0) + t * static_cast<double>(dy) + 0.5};
}

// One segment of the iso-line: its cell, the crossing where it leaves the cell (where it enters is
// the previous segment's), the segment the contour goes on with and, once followed, its polygon.
// Segments are numbered in cell order (row by row), two in a saddle cell in the order of their
// entering edges.
struct Segment {
  Vec2 b;
  int64_t cell = 0;  // (cy + 1) * (width + 1) + (cx + 1)
  int32_t next = -1;
  int32_t polygon = -1;
};

// The coverage of a map held whole.
class MapRows final : public CoverageRows {
 public:
  explicit MapRows(const CoverageMap& m) : m_(m) {
    if (m.width <= 0 || m.height <= 0 || static_cast<int64_t>(m.values.size()) != checkedMul(m.width, m.height))
      throw UserError("Mapa de cobertura inválido.");
  }
  [[nodiscard]] int32_t width() const override { return m_.width; }
  [[nodiscard]] int32_t height() const override { return m_.height; }
  [[nodiscard]] std::span<const float> row(int32_t y) override {
    return m_.values.subspan(static_cast<size_t>(int64_t{y} * m_.width), static_cast<size_t>(m_.width));
  }

 private:
  const CoverageMap& m_;
};

uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Every segment of the map, linked. Each row pair is read once: a row's "inside" flags are kept as
// bytes, so runs of 8 cells whose corners agree are passed over with a few word operations.
std::vector<Segment> scanSegments(CoverageRows& rows) {
  const int32_t w = rows.width(), h = rows.height();
  if (w <= 0 || h <= 0) throw UserError("Mapa de cobertura inválido.");
  const int64_t cellsX = int64_t{w} + 1;
  // Pixel x at index x + 1; indices 0 and w + 1 (outside the map) and the padding for the 8-byte
  // reads stay 0.
  std::vector<uint8_t> insideTop(static_cast<size_t>(w) + 10, 0), insideBottom(static_cast<size_t>(w) + 10, 0);
  // Per cell column: the segment of the row above on that cell's top edge.
  std::vector<int32_t> above(static_cast<size_t>(cellsX), -1);
  // Room for contours up to eight times the map's perimeter long (at most a million segments, 32 MB),
  // so ordinary artwork never regrows the list; natively, room never written costs nothing.
  std::vector<Segment> segs;
  segs.reserve(static_cast<size_t>(std::min<int64_t>(16 * (int64_t{w} + h), 1 << 20)));
  const float* top = nullptr;
  for (int64_t cy = -1; cy < h; ++cy) {
    const float* bottom = nullptr;
    if (cy + 1 < h) {
      const std::span<const float> r = rows.row(static_cast<int32_t>(cy + 1));
      if (static_cast<int64_t>(r.size()) != w) throw UserError("Mapa de cobertura inválido.");
      bottom = r.data();
      for (int32_t x = 0; x < w; ++x) insideBottom[static_cast<size_t>(x) + 1] = bottom[x] >= 0.5f;
    } else {
      std::fill(insideBottom.begin(), insideBottom.end(), 0);
    }
    auto value = [w](const float* row, int64_t x) -> double {
      return row != nullptr && x >= 0 && x < w ? row[x] : 0.0;
    };
    const uint8_t* it = insideTop.data();
    const uint8_t* ib = insideBottom.data();
    int32_t left = -1;  // the segment of the previous cell on its right edge
    int64_t j = 0;      // cell column cx + 1
    while (j < cellsX) {
      const uint64_t topLeft = load8(it + j), bottomLeft = load8(ib + j);
      if (((topLeft ^ load8(it + j + 1)) | (bottomLeft ^ load8(ib + j + 1)) | (topLeft ^ bottomLeft)) == 0) {
        j += 8;
        continue;
      }
      for (const int64_t end = std::min(j + 8, cellsX); j < end; ++j) {
        const int mask = it[j] | it[j + 1] << 1 | ib[j + 1] << 2 | ib[j] << 3;
        if (mask == 0 || mask == 15) continue;
        const CellCase& c = kCellCases[static_cast<size_t>(mask)];
        const int64_t cx = j - 1;
        const double tl = value(top, cx), tr = value(top, cx + 1), br = value(bottom, cx + 1), bl = value(bottom, cx);
        // Saddle: join the inside corners when the mean is at least 0.5, else keep them apart.
        // Separated: each inside corner is cut off alone, so a segment leaves by the next edge
        // clockwise; joined: each outside corner is cut off, so it leaves by the previous edge.
        const bool joined = c.count == 2 && (tl + tr + br + bl) / 4 >= 0.5;
        auto edgeCrossing = [&](int e) {
          switch (e) {
            case 0: return crossing(tl, tr, cx, cy, 1, 0);
            case 1: return crossing(tr, br, cx + 1, cy, 0, 1);
            case 2: return crossing(bl, br, cx, cy + 1, 1, 0);
            default: return crossing(tl, bl, cx, cy, 0, 1);
          }
        };
        const auto first = static_cast<int32_t>(segs.size());
        if (first > std::numeric_limits<int32_t>::max() - 2) throw UserError("Mapa de cobertura inválido.");
        int from[2], to[2];
        for (int s = 0; s < c.count; ++s) {
          from[s] = c.entering[s];
          to[s] = c.count == 1 ? c.leaving : joined ? (from[s] + 3) % 4 : (from[s] + 1) % 4;
          segs.push_back({edgeCrossing(to[s]), (cy + 1) * cellsX + j, -1, -1});
        }
        // Link through the top and left edges (their neighbours are done) before this cell's
        // segments are recorded on its bottom and right edges. A segment that enters through an
        // edge continues the one that leaves through it on the other side, and the other way round.
        for (int s = 0; s < c.count; ++s) {
          const int32_t k = first + s;
          if (from[s] == 0) segs[static_cast<size_t>(above[j])].next = k;
          if (to[s] == 0) segs[static_cast<size_t>(k)].next = above[j];
          if (from[s] == 3) segs[static_cast<size_t>(left)].next = k;
          if (to[s] == 3) segs[static_cast<size_t>(k)].next = left;
        }
        for (int s = 0; s < c.count; ++s) {
          if (from[s] == 2 || to[s] == 2) above[j] = first + s;
          if (from[s] == 1 || to[s] == 1) left = first + s;
        }
      }
    }
    std::swap(insideTop, insideBottom);
    top = bottom;
  }
  return segs;
}

double signedArea(const std::vector<Vec2>& p) {
  double s = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2 u = p[i], w = p[(i + 1) % n];
    s += u.x * w.y - w.x * u.y;
  }
  return s / 2;
}

struct Hit {
  int32_t polygon = -1;
  bool walkerInRegion = false;
};

// The enclosing polygon of each polygon, or -1. Walking left from a polygon's first point, the
// first crossing met belongs either to the innermost polygon around it or to a sibling, whose
// parent is then shared; this needs only the segments of one cell row near the point. The rule
// "above counts, on the line does not" makes the ray pass just below the point, so only the point's
// own cell row can cross it.
//
// Segments are in cell order (the scan's order, the same on every build: exact ties between two
// crossings or two candidates of one area are settled by it) and `previous` is the segment before
// each in its contour (whose leaving crossing is where the segment enters its cell).
std::vector<int32_t> nestPolygons(const std::vector<std::vector<Vec2>>& polygons, const std::vector<double>& areas,
                                  const std::vector<Segment>& segs, const std::vector<int32_t>& previous,
                                  int64_t cellsX, int32_t width) {
  const auto segmentCount = static_cast<int64_t>(segs.size());
  auto at = [&](int64_t k) -> const Segment& { return segs[static_cast<size_t>(k)]; };
  auto cellIndex = [cellsX](int64_t cx, int64_t cy) { return (cy + 1) * cellsX + (cx + 1); };
  // Calls visit(segment, its entering crossing, crossing) for the crossings left of the point,
  // nearest cells first, until it returns false.
  auto walkLeft = [&](int32_t poly, auto&& visit) {
    const Vec2 p = polygons[static_cast<size_t>(poly)].front();
    const auto row = static_cast<int64_t>(std::floor(p.y - 0.5));
    const auto column = std::clamp<int64_t>(static_cast<int64_t>(std::floor(p.x - 0.5)), -1, width - 1);
    const int64_t rowStart = cellIndex(-1, row), key = cellIndex(column, row);
    int64_t lo = 0, hi = segmentCount;  // first position whose cell is above key
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (key < at(mid).cell) hi = mid;
      else lo = mid + 1;
    }
    for (int64_t j = lo; j > 0;) {
      const auto k = static_cast<int32_t>(--j);
      const Segment& s = segs[static_cast<size_t>(k)];
      if (s.cell < rowStart) return;
      const Vec2 a = segs[static_cast<size_t>(previous[static_cast<size_t>(k)])].b, b = s.b;
      if (s.polygon == poly || (a.y > p.y) == (b.y > p.y)) continue;
      const double xc = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (xc < p.x && !visit(s, a, xc)) return;
    }
  };
  auto firstHit = [&](int32_t poly) {
    Hit hit;
    double bestX = -1e300;
    int64_t bestCell = -1;
    walkLeft(poly, [&](const Segment& s, Vec2 a, double xc) {
      if (bestCell >= 0 && s.cell < bestCell) return false;  // cells further left lie no nearer
      const Hit here{s.polygon, s.b.y > a.y};
      if (xc > bestX) bestX = xc, bestCell = s.cell, hit = here;
      return true;
    });
    return hit;
  };
  // The contour is "outer" when the region lies inside it; then the walker is inside it exactly
  // when it stands in the region.
  auto contains = [&](const Hit& h) { return h.walkerInRegion != (areas[static_cast<size_t>(h.polygon)] > 0); };
  // Fallback for two contours that start in the same saddle cell and see each other first: count
  // crossings along the whole ray and take the smallest polygon crossed an odd number of times.
  auto parentByParity = [&](int32_t poly) {
    std::vector<std::pair<int32_t, int32_t>> crossings;  // polygon, count
    walkLeft(poly, [&](const Segment& s, Vec2, double) {
      auto it = std::find_if(crossings.begin(), crossings.end(), [&](const auto& c) { return c.first == s.polygon; });
      if (it == crossings.end()) crossings.push_back({s.polygon, 1});
      else ++it->second;
      return true;
    });
    auto size = [&](int32_t q) { return std::fabs(areas[static_cast<size_t>(q)]); };
    int32_t best = -1;
    for (const auto& [q, n] : crossings)
      if (n % 2 == 1 && (best < 0 || size(q) < size(best))) best = q;
    return best;
  };
  const auto count = static_cast<int32_t>(polygons.size());
  std::vector<int32_t> rawParent(static_cast<size_t>(count), -2);  // -2: not known yet
  std::vector<int32_t> chain;
  for (int32_t i = 0; i < count; ++i) {
    chain.assign(1, i);
    while (!chain.empty()) {
      const int32_t poly = chain.back();
      if (rawParent[static_cast<size_t>(poly)] != -2) {
        chain.pop_back();
        continue;
      }
      const Hit hit = firstHit(poly);
      int32_t& parent = rawParent[static_cast<size_t>(poly)];
      if (hit.polygon < 0) parent = -1;
      else if (contains(hit)) parent = hit.polygon;
      else if (rawParent[static_cast<size_t>(hit.polygon)] != -2) parent = rawParent[static_cast<size_t>(hit.polygon)];
      else if (std::find(chain.begin(), chain.end(), hit.polygon) != chain.end()) parent = parentByParity(poly);
      else {
        chain.push_back(hit.polygon);
        continue;
      }
      chain.pop_back();
    }
  }
  return rawParent;
}

}  // namespace

std::vector<TracedPolygon> traceContours(CoverageRows& rows, double minArea) {
  const int32_t width = rows.width();
  std::vector<Segment> segs = scanSegments(rows);
  // Follow the links: each contour starts at its first segment in cell order, and its points are
  // the leaving crossings in walking order.
  std::vector<std::vector<Vec2>> polygons;
  std::vector<int32_t> starts;
  std::vector<int32_t> previous(segs.size());
  const auto segmentCount = static_cast<int64_t>(segs.size());
  for (int32_t s = 0; s < segmentCount; ++s) {
    if (segs[static_cast<size_t>(s)].polygon >= 0) continue;
    const auto id = static_cast<int32_t>(polygons.size());
    int32_t k = s;
    size_t length = 0;
    do {
      Segment& seg = segs[static_cast<size_t>(k)];
      seg.polygon = id;
      previous[static_cast<size_t>(seg.next)] = k;
      k = seg.next;
      ++length;
    } while (k != s);
    std::vector<Vec2> points(length);
    for (Vec2& p : points) {
      p = segs[static_cast<size_t>(k)].b;
      k = segs[static_cast<size_t>(k)].next;
    }
    polygons.push_back(std::move(points));
    starts.push_back(s);
  }
  const auto count = static_cast<int32_t>(polygons.size());
  std::vector<double> areas(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) areas[static_cast<size_t>(i)] = signedArea(polygons[static_cast<size_t>(i)]);
  const int64_t cellsX = int64_t{width} + 1;
  const std::vector<int32_t> rawParent = nestPolygons(polygons, areas, segs, previous, cellsX, width);
  std::vector<int32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::erase_if(order, [&](int32_t i) {
    return polygons[static_cast<size_t>(i)].size() < 3 || std::fabs(areas[static_cast<size_t>(i)]) < minArea;
  });
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return std::fabs(areas[static_cast<size_t>(a)]) > std::fabs(areas[static_cast<size_t>(b)]);
  });
  std::vector<int32_t> sortedIndex(static_cast<size_t>(count), -1);
  for (size_t k = 0; k < order.size(); ++k) sortedIndex[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
  std::vector<TracedPolygon> out(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const auto i = static_cast<size_t>(order[k]);
    out[k].points = std::move(polygons[i]);
    out[k].area = areas[i];
    // A dropped speck is never around a kept polygon, but skip it defensively.
    int32_t p = rawParent[i];
    while (p >= 0 && sortedIndex[static_cast<size_t>(p)] < 0) p = rawParent[static_cast<size_t>(p)];
    out[k].parent = p >= 0 ? sortedIndex[static_cast<size_t>(p)] : -1;
    out[k].depth = out[k].parent >= 0 ? out[static_cast<size_t>(out[k].parent)].depth + 1 : 0;
  }
  return out;
}

std::vector<TracedPolygon> traceContours(const CoverageMap& map, double minArea) {
  MapRows rows(map);
  return traceContours(rows, minArea);
}

std::vector<std::string> tracePaths(CoverageRows& rows, const TraceParams& params) {
  std::vector<TracedPolygon> polygons = traceContours(rows, params.minArea);
  std::vector<std::vector<int32_t>> holes(polygons.size());
  for (size_t k = 0; k < polygons.size(); ++k)
    if (polygons[k].depth % 2 == 1) holes[static_cast<size_t>(polygons[k].parent)].push_back(static_cast<int32_t>(k));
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
      oriented(polygons[static_cast<size_t>(h)], false);
      appendFittedOutline(d, polygons[static_cast<size_t>(h)].points, params);
    }
    paths.push_back(std::move(d));
  }
  return paths;
}

std::vector<std::string> tracePaths(const CoverageMap& map, const TraceParams& params) {
  MapRows rows(map);
  return tracePaths(rows, params);
}

std::string traceToSvg(CoverageRows& rows, std::string_view fill, const TraceParams& params) {
  const std::vector<std::string> paths = tracePaths(rows, params);
  size_t size = 100;
  for (const std::string& d : paths) size += d.size() + fill.size() + 20;
  std::string out;
  out.reserve(size);
  out += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out += std::to_string(rows.width());
  out += "\" height=\"";
  out += std::to_string(rows.height());
  out += "\">";
  for (const std::string& d : paths) {
    out += "<path d=\"";
    out += d;
    out += "\" fill=\"";
    out += fill;
    out += "\"/>";
  }
  out += "</svg>";
  return out;
}

std::string traceToSvg(const CoverageMap& map, std::string_view fill, const TraceParams& params) {
  MapRows rows(map);
  return traceToSvg(rows, fill, params);
}

}  // namespace kp
