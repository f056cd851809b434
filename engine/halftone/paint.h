// Painting a plan into a surface at any scale. The view maps centimetres of the art to device
// pixels: ((x − offset.x) × scale, (y − offset.y) × scale). Dots are bucketed once per view into
// bands of rows (counting, prefix sums, filling, in dot order) so that a band paints only the dots
// that touch it; painting band by band gives the same pixels as painting the whole surface.
// One ink ("mono") fills each band's dots as a single path; per-dot colours fill dot by dot.
// Raster plans ("black", "original") draw their raster over the art rectangle. Layered plans
// ("selective", "remove") paint on a scratch band: the solid layer, then the dots grouped by their
// colour quantised to 5 bits a channel (6 for export), each group in its mean colour, then only
// what lies inside the support layer is kept (destination-in, the support drawn through the same
// resampler), and the scratch goes over the target.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/draw/draw_image.h"
#include "engine/draw/path.h"
#include "engine/draw/rasterizer.h"
#include "engine/draw/surface.h"
#include "engine/halftone/plan.h"

namespace kp {

struct CullRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // cm of the art
};

struct PaintView {
  double scale = 1;                  // device pixels per cm
  double offsetX = 0, offsetY = 0;   // cm of the art at the target's top-left
  int32_t width = 0, height = 0;     // target size, pixels
  std::optional<CullRect> cull;      // only what lies here must be drawn
  bool exact = false;                // export quality
  // The art rectangle's edges rounded to whole device pixels, so a print file whose pixel size is
  // the art's rounded size is covered to its last column and row (no half-covered edge).
  bool wholePixelArt = false;
};

class PlanPainter {
 public:
  // `bandRows` is the height of the bands the caller will paint (the last one may be shorter).
  PlanPainter(const HalftonePlan& plan, const PaintView& view, int32_t bandRows);
  // Paints onto `band`, a window of rows of the view's surface starting at a multiple of bandRows.
  void paint(const Surface& band);

 private:
  void addDot(int32_t index);
  void paintLayered(const Surface& band);
  [[nodiscard]] RectD artRect() const;  // the art in device pixels, where raster layers are drawn
  const HalftonePlan& plan_;
  PaintView view_;
  int32_t bandRows_;
  double cosA_ = 1, sinA_ = 0;
  std::vector<int64_t> bandStart_;  // per band, first entry in bandDots_ (plus one past the end)
  std::vector<int32_t> bandDots_;
  Rasterizer rasterizer_;
  Path path_;
  // Layered plans: each dot's colour group, each group's mean colour, the support as white with
  // alpha, and the two scratch bands.
  std::vector<int32_t> group_;
  std::vector<Rgba8> groupColour_;
  Raster supportRgba_;
  std::vector<uint8_t> scratch_, scratchSupport_;
  std::vector<std::pair<int32_t, int32_t>> order_;
};

// Colour groups of a dot set: each dot's group (numbered in the order of their first dot) by its
// colour quantised to `bits` per channel, and each group's mean colour.
void groupDots(const DotSet& dots, int32_t bits, std::vector<int32_t>& group, std::vector<Rgba8>& colour);

// Paints the whole view onto `target` (target.firstRow = 0, the view's size), band by band.
void paintPlan(const HalftonePlan& plan, const PaintView& view, const Surface& target);

}  // namespace kp
