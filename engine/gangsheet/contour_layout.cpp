/*
 * Packs item copies by their ink shapes on a square-cell grid. makeContourProblem turns items into
 * deduplicated orientation footprints, with one NestPiece per copy, plus stamped footprints for
 * placements kept in place. nestOrders supplies four piece orders. runNest places pieces greedily
 * in one of those orders, and betterNestRun compares the runs. contourLayout tries every order,
 * keeps the best run and converts its cell positions to millimetre placements with
 * buildNestLayout.
 */
#include "engine/gangsheet/contour_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace kp {

double nestCellMm(const GangRoll& roll) {
  const double usable = usableWidthMm(roll);
  // Example: at 1000 mm usable width with gaps of 2 and 0 mm, the base cell is 1 mm. The positive
  // gap gives max(0.5, 0.667) = 0.667, so the cell becomes 0.667 mm. When both gaps are 0, the
  // width table alone decides.
  double cell = usable <= 400 ? 0.5 : usable <= 1300 ? 1 : 2;
  double gap = std::numeric_limits<double>::infinity();
  for (double g : {roll.gapXMm, roll.gapYMm})
    if (g > 0) gap = std::min(gap, g);
  if (std::isfinite(gap)) cell = std::min(cell, std::max(0.5, gap / 3));
  return cell;
}

std::optional<ContourProblem> makeContourProblem(const std::vector<GangItem>& items, const GangRoll& roll, const InkShapes& shapes,
                                                 const ContourOptions& options) {
  checkCopyCount(items);
  ContourProblem p;
  p.cell = nestCellMm(roll);
  // The 1e-9 keeps a width that is an exact multiple of the cell from losing a column to rounding.
  p.columns = static_cast<int32_t>(std::floor(usableWidthMm(roll) / p.cell + 1e-9));
  if (p.columns < 1) return std::nullopt;
  p.kernel = makeSpacingKernel(roll.gapXMm, roll.gapYMm, p.cell);
  if (roll.maxLengthMm)
    p.maxRows = std::max(0, static_cast<int32_t>(std::floor((*roll.maxLengthMm - roll.marginTopMm - roll.marginBottomMm) / p.cell + 1e-9)));
  // gains stays false only when nothing is forced and every item's upright ink equals its box
  // unmasked; then the problem is declined.
  bool gains = options.force;
  for (size_t i = 0; i < items.size(); ++i) {
    const GangItem& item = items[i];
    if (!invalidReason(item).empty()) {
      p.invalidItems.push_back(item.id);
      continue;
    }
    std::vector<int32_t> orients;
    for (int32_t rot : {0, 90, 180, 270}) {
      // Without rotation the loop stops after 0°. With it, all four quarter turns are tried.
      if (rot && !item.allowRotate) break;
      InkShape shape = shapes.shape(item, rot);
      // An orientation that cannot lie on the roll keeps only its size: a 100 m item must not
      // allocate its grid just to be refused.
      const int32_t cols = std::max(1, static_cast<int32_t>(std::ceil(std::min(shape.ink.w / p.cell, 2e9) - 1e-9)));
      const int32_t rows = std::max(1, static_cast<int32_t>(std::ceil(std::min(shape.ink.h / p.cell, 2e9) - 1e-9)));
      const bool placeable = cols <= p.columns && (!p.maxRows || rows <= *p.maxRows);
      Footprint f = placeable ? makeFootprint(shape, p.cell) : Footprint{cols, rows, {}, 0};
      // An orientation whose footprint matches one already kept for this item, such as 180° of a
      // symmetric shape, is dropped. 0° is never dropped, so each item has at least one
      // orientation.
      const bool same = std::any_of(orients.begin(), orients.end(), [&](int32_t o) { return p.orients[o].prepared.plain == f; });
      if (same) continue;
      if (rot == 0)
        gains = gains || shape.masked || std::fabs(shape.ink.w - shape.boxW) > 1e-9 || std::fabs(shape.ink.h - shape.boxH) > 1e-9;
      orients.push_back(static_cast<int32_t>(p.orients.size()));
      PreparedShape prepared;
      if (placeable) prepared = prepareShape(std::move(f), p.kernel);
      else prepared.plain = std::move(f);
      p.orients.push_back({rot, std::move(shape), std::move(prepared)});
    }
    const Footprint& first = p.orients[orients[0]].prepared.plain;
    // One piece is made per copy, optionally only for the copy keys listed in options.only. Its
    // area and size come from the first kept orientation and feed nestOrders.
    for (int32_t k = 0; k < static_cast<int32_t>(item.qty); ++k) {
      if (options.only && std::find(options.only->begin(), options.only->end(), copyKey(item.id, k)) == options.only->end()) continue;
      p.pieces.push_back({static_cast<int32_t>(i), k, orients, first.count, first.w, first.h});
    }
  }
  if (options.fixed) {
    for (const Placement& kept : *options.fixed) {
      const GangItem* item = findItem(items, kept.itemId);
      InkShape shape;
      if (item) shape = shapes.shape(*item, kept.rot);
      // As in compaction, a kept placement whose box no longer matches its item's shape, or whose
      // item is missing, is treated as a plain rectangle.
      if (!item || std::fabs(shape.boxW - kept.wMm) > 0.01 || std::fabs(shape.boxH - kept.hMm) > 0.01) {
        GangItem box;  // judged on its box
        box.widthMm = kept.wMm, box.heightMm = kept.hMm;
        shape = makeInkShape(box, nullptr, 0, nullptr);
      }
      const double fx = (kept.xMm + shape.ink.x - roll.marginLeftMm) / p.cell, fy = (kept.yMm + shape.ink.y - roll.marginTopMm) / p.cell;
      const int32_t col = static_cast<int32_t>(std::floor(fx)), row = static_cast<int32_t>(std::floor(fy));
      // Kept pieces are stamped at their own sub-cell phase and prepared with an all-zero kernel
      // rather than problem.kernel.
      p.fixed.push_back({prepareShape(makeFootprint(shape, p.cell, fx - col, fy - row), SpacingKernel{0, 0, {0}}), col, row});
    }
  }
  if (p.pieces.empty() || !gains) return std::nullopt;
  return p;
}

std::optional<NestRun> runNest(const ContourProblem& problem, const std::vector<int32_t>& order, int64_t workLimit) {
  const SpacingKernel& k = problem.kernel;
  BitGrid grid(problem.columns, std::max(64, k.rx), k.ry);
  struct Resume {
    int32_t row = 0, col = 0;
  };
  std::vector<Resume> resume(problem.orients.size());
  std::vector<uint64_t> candidates;
  NestRun run;
  run.spots.resize(problem.pieces.size());
  int64_t work = 0, usedDepth = 0;
  for (const FixedFootprint& f : problem.fixed) {
    (void)grid.stamp(f.shape, f.col, f.row);
    // usedDepth tracks the lowest ink bottom so far. It bounds how far down the scan goes and
    // becomes usedRows.
    usedDepth = std::max<int64_t>(usedDepth, f.row + f.shape.plain.h);
  }
  for (int32_t pi : order) {
    const NestPiece& piece = problem.pieces[pi];
    NestSpot& spot = run.spots[pi];
    int64_t bestBottom = std::numeric_limits<int64_t>::max();
    bool fitsWidth = false;
    for (int32_t o : piece.orients) {
      const PreparedShape& s = problem.orients[o].prepared;
      if (s.plain.w > problem.columns) continue;
      fitsWidth = true;
      // The scan stops at the used depth plus the kernel's vertical reach plus one row. With a
      // length limit it also stops where the piece would still end inside maxRows.
      int64_t lastRow = usedDepth + k.ry + 1;
      if (problem.maxRows) lastRow = std::min<int64_t>(lastRow, *problem.maxRows - s.plain.h);
      // resume holds where the last copy sharing this orientation stopped scanning. The grid only
      // gains ink during a run, so earlier positions cannot have become free.
      int32_t row = resume[o].row, col = resume[o].col;
      bool found = false;
      for (; row <= lastRow; ++row, col = 0) {
        // Rows that would end below the best bottom found by another orientation cannot win, so
        // the scan stops there.
        if (row + s.plain.h > bestBottom) break;
        // mayFit rejects whole rows first. candidateColumns then gives a bitmask of columns worth
        // a full fits test.
        if (!grid.mayFit(s, k, row)) continue;
        grid.candidateColumns(s, k, row, candidates);
        for (; col <= problem.columns - s.plain.w; ++col) {
          const uint64_t word = candidates[col / 64] >> (col % 64);
          if (!word) {
            // Example: at col 70 with no candidate bits left, col becomes 127, and ++col resumes
            // at 128, the start of the next 64-bit word.
            col = (col / 64) * 64 + 63;  // no candidate left in this word
            continue;
          }
          col += std::countr_zero(word);
          if (col > problem.columns - s.plain.w) break;
          if (grid.fits(s, k, col, row, work)) {
            found = true;
            break;
          }
        }
        // The work budget is checked once per row. Running out abandons the whole run, not just
        // this piece.
        if (work > workLimit) return std::nullopt;
        if (found) break;
      }
      resume[o] = {row, found ? col : 0};
      if (!found) continue;
      const int64_t bottom = row + s.plain.h;
      // The orientation whose bottom ends highest wins; ties go to the leftmost column. The first
      // spot found always replaces the initial bestBottom.
      if (bottom < bestBottom || (bottom == bestBottom && col < spot.col)) {
        bestBottom = bottom;
        spot.placed = true, spot.orient = o, spot.row = row, spot.col = col;
      }
    }
    if (!spot.placed) {
      // An unplaced piece is marked too wide only when no orientation fit the width. Otherwise it
      // is reported as out of length.
      spot.tooWide = !fitsWidth;
      continue;
    }
    const PreparedShape& s = problem.orients[spot.orient].prepared;
    grid.stamp(s, spot.col, spot.row);
    usedDepth = std::max<int64_t>(usedDepth, spot.row + s.plain.h);
    ++run.placed;
    // tieValue sums the chosen rows.
    run.tieValue += spot.row;
  }
  run.usedRows = usedDepth;
  return run;
}

std::vector<std::vector<int32_t>> nestOrders(const ContourProblem& problem) {
  struct Key {
    int64_t a, b;
  };
  using KeyOf = Key (*)(const NestPiece&);
  // The four orders, each descending: area then longest side, longest side then area, height then
  // width, width then height.
  const KeyOf keys[4] = {
      [](const NestPiece& p) { return Key{p.area, std::max(p.wCells, p.hCells)}; },
      [](const NestPiece& p) { return Key{std::max(p.wCells, p.hCells), p.area}; },
      [](const NestPiece& p) { return Key{p.hCells, p.wCells}; },
      [](const NestPiece& p) { return Key{p.wCells, p.hCells}; },
  };
  std::vector<std::vector<int32_t>> orders;
  for (KeyOf key : keys) {
    std::vector<int32_t> order(problem.pieces.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equal pieces, such as copies of one item, in index order, so they stay
    // consecutive and benefit from the resume positions.
    std::stable_sort(order.begin(), order.end(), [&](int32_t i, int32_t j) {
      const Key a = key(problem.pieces[i]), b = key(problem.pieces[j]);
      return a.a != b.a ? a.a > b.a : a.b > b.b;
    });
    orders.push_back(std::move(order));
  }
  return orders;
}

bool betterNestRun(const NestRun& a, const NestRun& b) {
  return a.placed != b.placed ? a.placed > b.placed : a.usedRows < b.usedRows;
}

GangLayout buildNestLayout(const ContourProblem& problem, const NestRun& run, const std::vector<GangItem>& items,
                           const GangRoll& roll) {
  GangLayout layout;
  // Positions are rounded to 0.001 mm.
  const auto milli = [](double v) { return std::round(v * 1000) / 1000; };
  for (size_t i = 0; i < problem.pieces.size(); ++i) {
    const NestPiece& piece = problem.pieces[i];
    const GangItem& item = items[piece.item];
    const NestSpot& spot = run.spots[i];
    if (!spot.placed) {
      layout.unplaced.push_back({item.id, piece.index, spot.tooWide ? kReasonWidth : kReasonLength});
      continue;
    }
    const NestOrientation& o = problem.orients[spot.orient];
    Placement p;
    p.itemId = item.id, p.index = piece.index, p.key = copyKey(item.id, piece.index);
    // The cell of the ink's top-left is converted back to the box's top-left by adding the margins
    // and subtracting the ink offset.
    p.xMm = milli(roll.marginLeftMm + spot.col * problem.cell - o.shape.ink.x);
    p.yMm = milli(roll.marginTopMm + spot.row * problem.cell - o.shape.ink.y);
    p.wMm = o.shape.boxW, p.hMm = o.shape.boxH, p.rot = o.rot;
    layout.placements.push_back(std::move(p));
  }
  sortPlacements(layout.placements);
  layout.sig = sheetSignature(items, roll);
  return layout;
}

std::optional<ContourLayoutResult> contourLayout(const std::vector<GangItem>& items, const GangRoll& roll, const InkShapes& shapes) {
  const auto problem = makeContourProblem(items, roll, shapes);
  if (!problem) return std::nullopt;
  std::optional<NestRun> best;
  int32_t strategy = 0;
  const auto orders = nestOrders(*problem);
  for (size_t i = 0; i < orders.size(); ++i) {
    auto run = runNest(*problem, orders[i]);
    // Runs that exhausted the work limit are skipped. With strict comparison, an equal later run
    // does not replace an earlier one, so strategy is the first best order's index.
    if (run && (!best || betterNestRun(*run, *best))) best = std::move(run), strategy = static_cast<int32_t>(i);
  }
  if (!best) return std::nullopt;
  return ContourLayoutResult{buildNestLayout(*problem, *best, items, roll), strategy};
}

}  // namespace kp
