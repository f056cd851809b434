/*
 * Moves pieces on a finished gang sheet upward and leftward on a fine ink grid, keeping the
 * spacing kernel between inks. The grid is an InkField. compactSheet stamps every placement's ink
 * into it at its own sub-cell phase. It then takes each movable piece off, slides its phase-0
 * footprint up and left, and stamps it back at the result. inkStampAt converts a millimetre box
 * position into a stamped footprint. nearestFreePosition uses the same field to search outward for
 * the closest free cell.
 */
#include "engine/gangsheet/compaction.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "engine/gangsheet/bit_grid.h"

namespace kp {

// Example: a 600 mm usable width gives 0.25 mm cells, but with 120 pieces the cell is raised to
// 0.5 mm. Over 700 mm the cell is always 0.5 mm.
double compactionCellMm(const GangRoll& roll, int64_t pieces) {
  const double cell = usableWidthMm(roll) <= 700 ? 0.25 : 0.5;
  return pieces > 90 ? std::max(cell, 0.5) : cell;
}

namespace {

// A value within 0.02 of a whole number is taken as that number. So 3.985 becomes 4, which gives
// phase 0, while 3.97 stays as it is.
double snapCell(double f) { return std::fabs(f - std::round(f)) <= 0.02 ? std::round(f) : f; }

}  // namespace

// The gaps are raised to 1 mm before the kernel is built, so even a zero-gap roll keeps pieces
// apart.
InkField makeInkField(const GangRoll& roll, double cell) {
  const SpacingKernel kernel = makeSpacingKernel(std::max(1.0, roll.gapXMm), std::max(1.0, roll.gapYMm), cell);
  // The 1e-9 stops a quotient such as 600 / 0.25 that lands just under a whole number from losing
  // a column.
  const int32_t columns = std::max(1, static_cast<int32_t>(std::floor(usableWidthMm(roll) / cell + 1e-9)));
  // The two size arguments after the column count each add the widest of the left, right and top
  // margins (in cells) to the kernel reach plus 64.
  const int32_t margin = static_cast<int32_t>(std::ceil(std::max({roll.marginLeftMm, roll.marginRightMm, roll.marginTopMm, 0.0}) / cell));
  return {cell, kernel, columns, BitGrid(columns, margin + kernel.rx + 64, margin + kernel.ry + 64)};
}

// The box's top-left plus the ink offset, minus the margins, gives the ink's top-left in
// fractional cells. The whole part is the stamp cell and the fraction is the phase. Example: fx =
// 10.3 gives col 10 with a 0.3 phase.
InkStamp inkStampAt(const InkField& field, const GangRoll& roll, const InkShape& shape, double xMm, double yMm) {
  const double fx = snapCell((xMm + shape.ink.x - roll.marginLeftMm) / field.cell);
  const double fy = snapCell((yMm + shape.ink.y - roll.marginTopMm) / field.cell);
  const int32_t col = static_cast<int32_t>(std::floor(fx)), row = static_cast<int32_t>(std::floor(fy));
  return {prepareShape(makeFootprint(shape, field.cell, fx - col, fy - row), field.kernel), col, row};
}

// The search runs over square rings around the rounded target, but it ranks candidates by true
// distance from the fractional target. Only cells within a circle of h cells count, and a later
// candidate must be strictly closer to replace the best.
std::optional<PositionMm> nearestFreePosition(const InkField& field, const GangRoll& roll, const InkShape& shape,
                                              const PreparedShape& onGrid, double wantedXMm, double wantedYMm, double radiusMm) {
  const double fx = (wantedXMm + shape.ink.x - roll.marginLeftMm) / field.cell;
  const double fy = (wantedYMm + shape.ink.y - roll.marginTopMm) / field.cell;
  // The radius is at least one cell, so a zero radius still tests the target and its eight
  // neighbours.
  const int32_t h = std::max(1, static_cast<int32_t>(std::ceil(radiusMm / field.cell)));
  const int32_t cx = static_cast<int32_t>(std::lround(fx)), cy = static_cast<int32_t>(std::lround(fy));
  std::optional<std::pair<int32_t, int32_t>> best;
  double bestD2 = 0;
  int64_t work = 0;
  const auto consider = [&](int32_t c, int32_t r) {
    const double d2 = (c - fx) * (c - fx) + (r - fy) * (r - fy);
    if (d2 > double(h) * h || (best && d2 >= bestD2)) return;
    if (field.grid.fits(onGrid, field.kernel, c, r, work)) best = {c, r}, bestD2 = d2;
  };
  for (int32_t ring = 0; ring <= h; ++ring) {
    // Every cell on a ring lies at least ring - 0.5 cells from the target, because the centre is
    // the target rounded. So once (ring - 1)^2 exceeds the best squared distance, no outer ring
    // can win. Example: with a best of 2.25, the search stops at ring 3.
    if (best && double(ring - 1) * (ring - 1) > bestD2) break;
    for (int32_t dy = -ring; dy <= ring; ++dy) {
      // The top and bottom rows of a ring are scanned whole, and the rows between only at their
      // two ends. Ring 0 is the centre cell alone.
      if (dy == -ring || dy == ring) {
        for (int32_t dx = -ring; dx <= ring; ++dx) consider(cx + dx, cy + dy);
      } else {
        consider(cx - ring, cy + dy);
        consider(cx + ring, cy + dy);
      }
    }
  }
  if (!best) return std::nullopt;
  // The free cell is converted back to the box's top-left in millimetres by undoing the margin and
  // the ink offset.
  return PositionMm{roll.marginLeftMm + best->first * field.cell - shape.ink.x, roll.marginTopMm + best->second * field.cell - shape.ink.y};
}

CompactResult compactSheet(const std::vector<Placement>& placements, const std::vector<GangItem>& items, const GangRoll& roll,
                           const InkShapes& shapes, const CompactOptions& options) {
  CompactResult result{placements, 0, 0};
  // The estimate gives each box 2 extra cells per side. Example: a 100 × 50 mm box at 0.25 mm
  // counts 402 × 202 = 81,204 cells.
  const double cell = options.cellMm > 0 ? options.cellMm : compactionCellMm(roll, static_cast<int64_t>(placements.size()));
  double cells = 0;
  for (const Placement& p : placements) cells += (p.wMm / cell + 2) * (p.hMm / cell + 2);
  // Over the limit, nothing is built and every piece is reported as skipped.
  if (cells > kMaxCompactionCells) return {placements, 0, static_cast<int64_t>(placements.size())};
  InkField ink = makeInkField(roll, cell);
  const SpacingKernel& kernel = ink.kernel;
  const int32_t columns = ink.columns;
  // This is a blank copy of the freshly built field, kept so a dirty field can be rebuilt from
  // scratch.
  const BitGrid empty = ink.grid;
  BitGrid& field = ink.grid;
  bool dirty = false;  // some stamps overlap: taking one off must rebuild the field from the others

  struct Piece {
    size_t index;
    const GangItem* item;
    InkShape shape;
    PreparedShape stamped;  // what is on the field now
    int32_t col, row;
    bool fixed;             // judged on its box (no item, or a size the item no longer has): never moved
  };
  std::map<std::pair<std::string, int32_t>, PreparedShape> onGrid;  // phase-0 shapes per item and angle
  std::vector<Piece> pieces;
  const auto snap = snapCell;
  for (size_t i = 0; i < placements.size(); ++i) {
    const Placement& p = placements[i];
    const GangItem* item = findItem(items, p.itemId);
    InkShape shape = item ? shapes.shape(*item, p.rot) : InkShape{};
    // A box that differs from its item's shape by more than 0.01 mm, or a copy of an unknown item,
    // is stamped as a plain rectangle of the box size and never moved.
    const bool fixed = !item || std::fabs(shape.boxW - p.wMm) > 0.01 || std::fabs(shape.boxH - p.hMm) > 0.01;
    if (fixed) {
      GangItem box;
      box.widthMm = p.wMm, box.heightMm = p.hMm;
      shape = makeInkShape(box, nullptr, 0, nullptr);
    }
    InkStamp at = inkStampAt(ink, roll, shape, p.xMm, p.yMm);
    // The field starts dirty as soon as any stamp reports an overlap with ink already there.
    dirty = field.stamp(at.shape, at.col, at.row) || dirty;
    pieces.push_back({i, item, std::move(shape), std::move(at.shape), at.col, at.row, fixed});
  }
  int64_t work = 0;
  for (int32_t pass = 0; pass < options.passes; ++pass) {
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    // Pieces are visited top to bottom by ink top, then left to right. The order is rebuilt each
    // pass because earlier moves change it, and the stable sort keeps placement order on exact
    // ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const Placement &pa = result.placements[pieces[a].index], &pb = result.placements[pieces[b].index];
      const double ta = pa.yMm + pieces[a].shape.ink.y, tb = pb.yMm + pieces[b].shape.ink.y;
      return ta != tb ? ta < tb : pa.xMm + pieces[a].shape.ink.x < pb.xMm + pieces[b].shape.ink.x;
    });
    int64_t movedThisPass = 0;
    for (size_t k : order) {
      Piece& pc = pieces[k];
      if (pc.fixed) continue;
      Placement& p = result.placements[pc.index];
      // With overlaps, unstamping would clear cells that another piece also covers. So the field
      // is rebuilt from every other piece instead, and dirty is recomputed from those stamps
      // alone.
      if (dirty) {
        field = empty, dirty = false;
        for (const Piece& other : pieces)
          if (&other != &pc) dirty = field.stamp(other.stamped, other.col, other.row) || dirty;
      } else {
        field.unstamp(pc.stamped, pc.col, pc.row);
      }
      // The phase-0 footprint is prepared once per item and rotation and shared by all copies that
      // are moved.
      auto [it, fresh] = onGrid.try_emplace({p.itemId, p.rot});
      if (fresh) it->second = prepareShape(makeFootprint(pc.shape, cell), kernel);
      const PreparedShape& s = it->second;
      const double fx = snap((p.xMm + pc.shape.ink.x - roll.marginLeftMm) / cell), fy = snap((p.yMm + pc.shape.ink.y - roll.marginTopMm) / cell);
      // A phase between cells puts the ink across up to two columns and two rows. The piece must
      // fit at all four whole-cell corners before it may move; at an exact cell the corners
      // collapse into one.
      const int32_t cols[2] = {static_cast<int32_t>(std::floor(fx)), static_cast<int32_t>(std::ceil(fx))};
      const int32_t rows[2] = {static_cast<int32_t>(std::floor(fy)), static_cast<int32_t>(std::ceil(fy))};
      bool fitsHere = true;
      int32_t col = 0, row = 0;
      bool start = false;
      for (int32_t r : rows)
        for (int32_t c : cols) {
          fitsHere = fitsHere && field.fits(s, kernel, c, r, work);
          // The start is the first corner, in row-then-column order from floor to ceil, that lies
          // inside the usable width and below row 0.
          if (!start && r >= 0 && c >= 0 && c + s.plain.w <= columns) start = true, col = c, row = r;
        }
      // A piece that does not fit at its current position is counted as skipped and stamped back
      // exactly as it was.
      if (!fitsHere || !start) {
        ++result.skipped;
        dirty = field.stamp(pc.stamped, pc.col, pc.row) || dirty;
        continue;
      }
      const auto ok = [&](int32_t c, int32_t r) { return r >= 0 && c >= 0 && c + s.plain.w <= columns && field.fits(s, kernel, c, r, work); };
      // Each round first lifts the piece one row at a time, then slides it left. The round repeats
      // until neither moves it, up to 64 rounds.
      for (int32_t round = 0; round < 64; ++round) {
        bool changed = false;
        for (bool up = true; up;) {
          up = false;
          for (int32_t d = 0; d <= 16 && !up; ++d) {
            // d runs 0..16 and gives shifts 0, -1, +1, -2, +2 … -8, +8. A straight lift is
            // preferred, then the nearest leftward shift.
            const int32_t shift = d % 2 ? -(d + 1) / 2 : d / 2;
            if (ok(col + shift, row - 1)) col += shift, --row, up = changed = true;
          }
        }
        while (ok(col - 1, row)) --col, changed = true;
        if (!changed) break;
      }
      // The new position is rounded to 0.001 mm.
      const double nx = std::round((roll.marginLeftMm + col * cell - pc.shape.ink.x) * 1000) / 1000;
      const double ny = std::round((roll.marginTopMm + row * cell - pc.shape.ink.y) * 1000) / 1000;
      // Moves under 0.99 of a cell in both axes are dropped. The placement then keeps its exact
      // position instead of jumping to the grid.
      if (std::fabs(nx - p.xMm) > 0.99 * cell || std::fabs(ny - p.yMm) > 0.99 * cell) {
        p.xMm = nx, p.yMm = ny;
        if (options.mark) p.manual = true;
        ++result.moved, ++movedThisPass;
      }
      pc.stamped = s, pc.col = col, pc.row = row;
      // A moved piece is stamped as its phase-0 footprint at the new cell. An unmoved one gets its
      // own phase stamp again.
      if (!(p.xMm == nx && p.yMm == ny)) {
        // Not moved: it stays where it was, drawn at its own phase.
        InkStamp at = inkStampAt(ink, roll, pc.shape, p.xMm, p.yMm);
        pc.stamped = std::move(at.shape), pc.col = at.col, pc.row = at.row;
      }
      dirty = field.stamp(pc.stamped, pc.col, pc.row) || dirty;
    }
    // Passes end early once a pass moves nothing.
    if (movedThisPass == 0) break;
  }
  sortPlacements(result.placements);
  return result;
}

}  // namespace kp
