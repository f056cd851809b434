// The program's own contour tracer: one coverage map (values 0..1) becomes filled SVG paths of one
// colour — the outlines of the regions at or above 0.5, with holes — drawn as straight lines at
// corners and cubic curves elsewhere. Marching squares finds the polygons, a leftward ray through
// the polygons' own cells nests them (no pairwise containment tests, so thousands of specks stay
// linear), and each polygon is fitted as in contour_fit.h. Everything is a loop: no call depth grows
// with a contour's length.
//
// The map is read once, two rows at a time: every cell's segments, with their crossings, are made
// from its two rows and linked to their neighbours' as the scan goes, and the contours are then
// followed through those links. Memory grows with the length of the contours, not with the map, so
// a caller may also hand the coverage over row by row (CoverageRows) instead of holding it whole.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/vector/contour_fit.h"
#include "engine/vector/plane.h"

namespace kp {

struct CoverageMap {
  std::span<const float> values;  // width * height, row-major, 0..1
  int32_t width = 0, height = 0;
};

// Coverage handed over a row at a time, for callers that compute it on the fly. row(y) is asked for
// y = 0, 1, …, height - 1 in that order, once each; the row it returns (width values, 0..1) must stay
// readable until row y + 2 is asked for.
class CoverageRows {
 public:
  virtual ~CoverageRows() = default;
  [[nodiscard]] virtual int32_t width() const = 0;
  [[nodiscard]] virtual int32_t height() const = 0;
  [[nodiscard]] virtual std::span<const float> row(int32_t y) = 0;
};

// A traced polygon: points in pixel-centre coordinates (pixel (x, y) covers [x, x+1] x [y, y+1]).
struct TracedPolygon {
  std::vector<Vec2> points;
  double area = 0;     // signed shoelace area
  int32_t parent = -1; // index of the enclosing kept polygon in the sorted list, -1 at the top
  int32_t depth = 0;
};

// Closed polygons of the 0.5 iso-line, kept when |area| >= minArea, sorted by |area| (largest first,
// ties in tracing order) and nested. Throws UserError when the map's size does not match its values.
[[nodiscard]] std::vector<TracedPolygon> traceContours(const CoverageMap& map, double minArea);
[[nodiscard]] std::vector<TracedPolygon> traceContours(CoverageRows& rows, double minArea);

// The path data of every path (outer outline followed by its holes), in drawing order.
[[nodiscard]] std::vector<std::string> tracePaths(const CoverageMap& map, const TraceParams& params);
[[nodiscard]] std::vector<std::string> tracePaths(CoverageRows& rows, const TraceParams& params);

// The SVG text of the traced map: a root of the map's size and one `path` per outer contour, filled
// with `fill` ("#rrggbb"). Throws UserError when the map's size does not match its values.
[[nodiscard]] std::string traceToSvg(const CoverageMap& map, std::string_view fill, const TraceParams& params);
[[nodiscard]] std::string traceToSvg(CoverageRows& rows, std::string_view fill, const TraceParams& params);

}  // namespace kp
