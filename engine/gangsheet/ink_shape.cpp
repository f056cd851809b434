/*
 * Builds the ink model of one piece and the grids derived from it. makeInkShape turns an item and
 * its art into a rotated ink box. When a mask table exists, it also keeps what hit needs to map a
 * rectangle back through the rotation and source rectangle onto mask cells, which MaskTable counts
 * with summed-area lookups. makeFootprint samples hit over a phased cell grid, and InkShapes
 * builds one shared table per art so every shape of that art reuses it.
 */
#include "engine/gangsheet/ink_shape.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

// Point (x, y) of the unrotated box a × b on the rotated box.
void rotatePoint(int32_t rot, double a, double b, double x, double y, double& ox, double& oy) {
  // Rotation turns clockwise on a y-down sheet: at 90 a 100 × 50 box becomes 50 × 100, and its
  // corner (0, 0) goes to (50, 0). Any other value than 90, 180 or 270 leaves the point unchanged.
  switch (rot) {
    case 90: ox = b - y, oy = x; return;
    case 180: ox = a - x, oy = b - y; return;
    case 270: ox = y, oy = a - x; return;
    default: ox = x, oy = y;
  }
}

// The inverse: a point of the rotated box back to the unrotated one.
void unrotatePoint(int32_t rot, double a, double b, double X, double Y, double& x, double& y) {
  switch (rot) {
    case 90: x = Y, y = b - X; return;
    case 180: x = a - X, y = b - Y; return;
    case 270: x = a - Y, y = X; return;
    default: x = X, y = Y;
  }
}

// The 1e-7 slack keeps an edge lying on a cell line from taking the neighbouring cell: with n =
// 100, fractions 0.25 and 0.5 give cells 25 to 49 even when rounding lands slightly off.
int32_t firstCell(double fraction, int32_t n) { return static_cast<int32_t>(std::floor(fraction * n + 1e-7)); }
int32_t lastCell(double fraction, int32_t n) { return static_cast<int32_t>(std::ceil(fraction * n - 1e-7)) - 1; }

}  // namespace

MaskTable::MaskTable(const ArtMask& mask) : w_(mask.width), h_(mask.height) {
  // Row 0 and column 0 stay zero, so the entry at (x + 1, y + 1) counts marked cells in columns
  // 0..x and rows 0..y; each entry adds the running row total to the entry above it.
  sums_.assign(static_cast<size_t>(w_ + 1) * (h_ + 1), 0);
  for (int32_t y = 0; y < h_; ++y) {
    int32_t row = 0;
    for (int32_t x = 0; x < w_; ++x) {
      row += mask.cells[static_cast<size_t>(y) * w_ + x] ? 1 : 0;
      sums_[static_cast<size_t>(y + 1) * (w_ + 1) + x + 1] = sums_[static_cast<size_t>(y) * (w_ + 1) + x + 1] + row;
    }
  }
}

int64_t MaskTable::count(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
  c0 = std::max(c0, 0), r0 = std::max(r0, 0), c1 = std::min(c1, w_ - 1), r1 = std::min(r1, h_ - 1);
  if (c1 < c0 || r1 < r0) return 0;
  const auto at = [&](int32_t x, int32_t y) { return int64_t{sums_[static_cast<size_t>(y) * (w_ + 1) + x]}; };
  // Inclusion–exclusion of the four corners, widened to 64 bits before subtracting.
  return at(c1 + 1, r1 + 1) - at(c0, r1 + 1) - at(c1 + 1, r0) + at(c0, r0);
}

bool InkShape::hit(double x0, double y0, double x1, double y1) const {
  // The comparisons are strict, so a rectangle that only touches the ink box's edge is not a hit.
  if (!(x0 < ink.right() && x1 > ink.x && y0 < ink.bottom() && y1 > ink.y)) return false;
  if (!masked) return true;
  x0 = std::max(x0, ink.x), y0 = std::max(y0, ink.y), x1 = std::min(x1, ink.right()), y1 = std::min(y1, ink.bottom());
  double ax, ay, bx, by;
  // Corners are clipped to the ink box first, then unrotated; min and max below restore their
  // order, which a rotation may swap.
  unrotatePoint(rot, itemW, itemH, x0, y0, ax, ay);
  unrotatePoint(rot, itemW, itemH, x1, y1, bx, by);
  // Unrotated fractions of the source rectangle, then of the whole art (the mask covers the art).
  const double fx0 = (src.x + std::min(ax, bx) / itemW * src.w) / artW, fx1 = (src.x + std::max(ax, bx) / itemW * src.w) / artW;
  const double fy0 = (src.y + std::min(ay, by) / itemH * src.h) / artH, fy1 = (src.y + std::max(ay, by) / itemH * src.h) / artH;
  const int32_t mw = table->width(), mh = table->height();
  // Clamping, and the max in the call below, keep at least one valid cell in the block, even for a
  // sliver narrower than a mask cell.
  const int32_t c0 = std::clamp(firstCell(fx0, mw), 0, mw - 1), c1 = std::clamp(lastCell(fx1, mw), 0, mw - 1);
  const int32_t r0 = std::clamp(firstCell(fy0, mh), 0, mh - 1), r1 = std::clamp(lastCell(fy1, mh), 0, mh - 1);
  return table->count(c0, r0, std::max(c0, c1), std::max(r0, r1)) > 0;
}

InkShape makeInkShape(const GangItem& item, const GangArt* art, int32_t rot, std::shared_ptr<const MaskTable> table) {
  InkShape s;
  s.rot = rot;
  s.itemW = item.widthMm, s.itemH = item.heightMm;
  const bool turned = rot == 90 || rot == 270;
  s.boxW = turned ? item.heightMm : item.widthMm;
  s.boxH = turned ? item.widthMm : item.heightMm;
  // Unrotated ink box: the alphaBox within the source rectangle, as fractions, scaled to the item.
  double ux = 0, uy = 0, uw = item.widthMm, uh = item.heightMm;
  if (art) {
    s.src = sourceRect(item, *art);
    s.artW = std::max(1, art->pxW), s.artH = std::max(1, art->pxH);
    if (!art->alphaBox) {
      // An art without an alphaBox, or whose alphaBox misses the source rectangle, gets a
      // zero-size ink box at the origin.
      uw = uh = 0;
    } else {
      const PixelRect& a = *art->alphaBox;
      const double x0 = std::max(a.x, s.src.x), y0 = std::max(a.y, s.src.y);
      const double x1 = std::min(a.x + a.w, s.src.x + s.src.w), y1 = std::min(a.y + a.h, s.src.y + s.src.h);
      if (x1 <= x0 || y1 <= y0) {
        uw = uh = 0;
      } else {
        // Pixels map to millimetres through the source rectangle: with src 1000 px wide and an
        // item of 200 mm, an alphaBox spanning pixels 100 to 600 gives ux = 20 mm and uw = 100 mm.
        ux = (x0 - s.src.x) / s.src.w * item.widthMm, uw = (x1 - x0) / s.src.w * item.widthMm;
        uy = (y0 - s.src.y) / s.src.h * item.heightMm, uh = (y1 - y0) / s.src.h * item.heightMm;
      }
    }
    // Masked only when the art has a mask and a table was supplied; otherwise the ink box alone
    // answers hit.
    s.masked = art->mask.has_value() && table != nullptr;
    if (s.masked) s.table = std::move(table);
  }
  double ax, ay, bx, by;
  rotatePoint(rot, item.widthMm, item.heightMm, ux, uy, ax, ay);
  rotatePoint(rot, item.widthMm, item.heightMm, ux + uw, uy + uh, bx, by);
  // Both corners are rotated and their bounding box taken, so ink keeps a non-negative size at
  // every rotation.
  s.ink = {std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
  return s;
}

Footprint makeFootprint(const InkShape& shape, double cell, double phaseX, double phaseY) {
  Footprint f;
  // With ink 2.3 mm, cell 1 mm and phase 0.5, w = ceil(2.8) = 3 and the cells start 0.5 mm before
  // the ink; the −1e-9 stops an exact multiple, such as 2.0 mm at phase 0, from adding an empty
  // column.
  f.w = std::max(1, static_cast<int32_t>(std::ceil(shape.ink.w / cell + phaseX - 1e-9)));
  f.h = std::max(1, static_cast<int32_t>(std::ceil(shape.ink.h / cell + phaseY - 1e-9)));
  f.cells.assign(static_cast<size_t>(f.w) * f.h, 0);
  for (int32_t j = 0; j < f.h; ++j) {
    const double y0 = shape.ink.y + (j - phaseY) * cell, y1 = y0 + cell;
    for (int32_t i = 0; i < f.w; ++i) {
      const double x0 = shape.ink.x + (i - phaseX) * cell;
      if (shape.hit(x0, y0, x0 + cell, y1)) f.cells[static_cast<size_t>(j) * f.w + i] = 1, ++f.count;
    }
  }
  return f;
}

// arts is held by reference and tables_ is indexed in step with it, so the vector must outlive
// this object and keep its order; a mask with zero width or height gets no table.
InkShapes::InkShapes(const std::vector<GangArt>& arts) : arts_(arts) {
  for (const GangArt& art : arts)
    tables_.push_back(art.mask && art.mask->width > 0 && art.mask->height > 0 ? std::make_shared<MaskTable>(*art.mask) : nullptr);
}

InkShape InkShapes::shape(const GangItem& item, int32_t rot) const {
  for (size_t i = 0; i < arts_.size(); ++i)
    if (arts_[i].id == item.artId) return makeInkShape(item, &arts_[i], rot, tables_[i]);
  return makeInkShape(item, nullptr, rot, nullptr);
}

bool InkShapes::masked(const GangItem& item) const {
  const GangArt* art = findArt(arts_, item.artId);
  return art && art->mask.has_value();
}

RectMm InkShapes::inkBox(const Placement& p, const GangItem* item) const {
  const RectMm box{p.xMm, p.yMm, p.wMm, p.hMm};
  if (!item) return box;
  const InkShape s = shape(*item, p.rot);
  // A placement whose size differs from the item's rotated box by more than 0.01 mm falls back to
  // its own box.
  if (std::fabs(s.boxW - p.wMm) > 0.01 || std::fabs(s.boxH - p.hMm) > 0.01) return box;
  return {p.xMm + s.ink.x, p.yMm + s.ink.y, s.ink.w, s.ink.h};
}

}  // namespace kp
