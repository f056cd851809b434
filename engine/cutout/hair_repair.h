// Repairs of a refined matte around a protected face: background showing through gaps in the hair,
// the fringe of dark hair against a bright background, and enclosed bright gaps, never eating the
// skin of the face. Only the face's zone is visited. Used by matte_refine.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/colour_model.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

struct RgbD {
  double r = 0, g = 0, b = 0;
};

// The face box in this picture's pixels and the regions derived from it.
struct FaceGeometry {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the zone, half-open, clamped to the picture
  int32_t chin = 0;                         // rows above it (y < chin) are "above the chin"
  double cx = 0, cy = 0, bw = 0, bh = 0;

  [[nodiscard]] bool inZone(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  [[nodiscard]] bool inEllipse(int32_t x, int32_t y) const;
  [[nodiscard]] bool inCore(int32_t x, int32_t y) const;
};

[[nodiscard]] FaceGeometry faceGeometry(const FaceBox& face, const NormRect& frame, int32_t w, int32_t h);

// What the refinement hands the repairs. Alphas written are only ever lowered; every pixel written is
// appended to `extra` (whose corrected colour comes from its hair probe).
struct HairRepairInput {
  RasterView picture;
  double u = 1;
  const std::vector<uint8_t>& before;  // the alpha the refinement started from
  std::vector<uint8_t>& alpha;         // the refined alpha, changed
  const std::vector<uint8_t>& coreFg;  // sure foreground after erosion (non-zero)
  const std::vector<uint8_t>& coreBg;  // sure background after erosion (the band is neither)
  const ColourModel& fg;
  const ColourModel& bg;
  const FaceGeometry& face;
  std::vector<uint32_t>& extra;
};

void repairHair(HairRepairInput& in);

// Of the foreground model's colours at the eight probe offsets around (x, y), the one farthest from
// `background`, and that distance.
struct HairProbe {
  RgbD colour;
  double contrast = 0;
};
[[nodiscard]] HairProbe hairProbe(const ColourModel& fg, int32_t w, int32_t h, double u, int32_t x, int32_t y, RgbD background);

}  // namespace kp
