// The ink of one piece: an item's art at one rotation, in the piece's own frame (millimetres, origin
// at the top-left of its placement box). The ink box is the art's alphaBox within the item's source
// rectangle; with a mask, a rectangle hits when a marked mask cell lies under it (a summed-area table
// answers each question in four reads). Footprints are the ink on a square grid of cells, at any
// sub-cell phase, so packing, compaction and the pair test share one definition of "the ink is there".
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct RectMm {
  double x = 0, y = 0, w = 0, h = 0;
  [[nodiscard]] double right() const { return x + w; }
  [[nodiscard]] double bottom() const { return y + h; }
  bool operator==(const RectMm&) const = default;
};

// Summed-area table of a mask: the marked cells of any block in O(1).
class MaskTable {
 public:
  explicit MaskTable(const ArtMask& mask);
  // Marked cells in columns [c0, c1] and rows [r0, r1] (inclusive, clamped; empty when reversed).
  [[nodiscard]] int64_t count(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const;
  [[nodiscard]] int32_t width() const { return w_; }
  [[nodiscard]] int32_t height() const { return h_; }

 private:
  int32_t w_ = 0, h_ = 0;
  std::vector<int32_t> sums_;  // (w + 1) × (h + 1)
};

struct InkShape {
  int32_t rot = 0;
  double boxW = 0, boxH = 0;  // placement box (exchanged for 90 and 270)
  RectMm ink;                 // within the box
  bool masked = false;
  // For the hit test: the unrotated box size, the source rectangle and the art's mask.
  double itemW = 0, itemH = 0;
  PixelRect src;
  int32_t artW = 1, artH = 1;
  std::shared_ptr<const MaskTable> table;

  // Whether visible pixels lie in the rectangle [x0, x1] × [y0, y1] of the piece's frame.
  [[nodiscard]] bool hit(double x0, double y0, double x1, double y1) const;
};

// `art` may be null (unknown art: the ink is the whole box); `table` is the art's mask table or null.
[[nodiscard]] InkShape makeInkShape(const GangItem& item, const GangArt* art, int32_t rot,
                                    std::shared_ptr<const MaskTable> table);

// Cells of the ink on a grid of `cell` mm whose lines lie `phaseX`, `phaseY` cells (0 <= phase < 1)
// before the ink's top-left corner: every cell a visible pixel touches is set.
struct Footprint {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> cells;  // row-major, 1 = ink
  int64_t count = 0;
  bool operator==(const Footprint&) const = default;
};
[[nodiscard]] Footprint makeFootprint(const InkShape& shape, double cell, double phaseX = 0, double phaseY = 0);

// Mask tables of the arts that have a mask, built once per art.
class InkShapes {
 public:
  explicit InkShapes(const std::vector<GangArt>& arts);
  [[nodiscard]] InkShape shape(const GangItem& item, int32_t rot) const;
  // The ink box of a placement on the sheet; the placement box when its size disagrees with the item.
  [[nodiscard]] RectMm inkBox(const Placement& p, const GangItem* item) const;
  [[nodiscard]] bool masked(const GangItem& item) const;
  [[nodiscard]] const std::vector<GangArt>& arts() const { return arts_; }

 private:
  const std::vector<GangArt>& arts_;
  std::vector<std::shared_ptr<const MaskTable>> tables_;  // per art, null without a mask
};

}  // namespace kp
