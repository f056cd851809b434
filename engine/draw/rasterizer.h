// Anti-aliased filling of paths by exact area: every edge adds, to the pixels it crosses, the
// signed area it covers to its right; a running sum along each row then gives each pixel's covered
// fraction, min(1, |winding area|) (non-zero rule). Where two edges of overlapping shapes cross the
// same pixel the sum saturates instead of taking the union's exact area. Only the rows and columns
// of the path's bounding box inside the surface are touched.
// Measured (bench/halftone_bench, this 2-core machine, native): a 3730 × 4476 print of 140,702
// circles paints in about 0.4 s of processor time; the wasm build takes about 1.3–1.5× that.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/draw/path.h"
#include "engine/draw/surface.h"

namespace kp {

// Which points are inside: non-zero winding, or an odd number of crossings (SVG's "evenodd", where a
// subpath inside another is a hole whatever its direction).
enum class FillRule : uint8_t { nonzero, evenodd };

class Rasterizer {
 public:
  // Source-over of `color` with the path's coverage onto `target`. Path coordinates are virtual
  // pixels (see Surface::firstRow).
  void fill(const Path& path, Rgba8 color, const Surface& target, FillRule rule = FillRule::nonzero);
  // The same with a colour per pixel: `shade(x, y)` of the pixel at column x, virtual row y.
  using Shade = std::function<Rgba8(int32_t x, int64_t y)>;
  void fill(const Path& path, const Shade& shade, const Surface& target, FillRule rule = FillRule::nonzero);

 private:
  template <class Blend>
  void cover(const Path& path, const Surface& target, FillRule rule, const Blend& blend);

  std::vector<float> cells_;  // scratch: (box width + 2) × box height accumulators, zero between calls
};

}  // namespace kp
