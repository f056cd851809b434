/*
 * Decides whether two placed pieces overlap, sit closer than the gaps, or neither, by rasterising
 * both pieces' ink onto the sheet's 0.5 mm grid over the region where their gap-grown ink boxes
 * meet. Each band of rows is rasterised for the first piece, and for the second with the kernel's
 * reach added above and below. A shared cell returns overlap at once. A second-piece cell inside
 * the elliptic kernel around a first-piece cell only marks the pair close, so close is returned
 * after every band has been walked.
 */
#include "engine/gangsheet/ink_pair.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kp {
namespace {

RectMm sheetInk(const PlacedShape& p) {
  return {p.xMm + p.shape->ink.x, p.yMm + p.shape->ink.y, p.shape->ink.w, p.shape->ink.h};
}

// Cells [c0, c0 + cols) × [r0, r1) of the sheet's 0.5 mm grid where the piece has ink.
void rasterise(const PlacedShape& p, int64_t c0, int64_t cols, int64_t r0, int64_t r1, std::vector<uint8_t>& out) {
  // Rows are clamped at zero, so a reversed range yields an empty buffer; each cell is asked of
  // the shape in the piece's own frame by subtracting the placement offset.
  out.assign(static_cast<size_t>(cols * std::max<int64_t>(0, r1 - r0)), 0);
  for (int64_t r = r0; r < r1; ++r) {
    const double y0 = r * kPairCellMm - p.yMm;
    for (int64_t c = 0; c < cols; ++c) {
      const double x0 = (c0 + c) * kPairCellMm - p.xMm;
      out[static_cast<size_t>((r - r0) * cols + c)] = p.shape->hit(x0, y0, x0 + kPairCellMm, y0 + kPairCellMm);
    }
  }
}

}  // namespace

PairVerdict inkPairTest(const PlacedShape& a, const PlacedShape& b, double gapXMm, double gapYMm, int64_t bandCells) {
  const double gx = std::max(0.0, gapXMm), gy = std::max(0.0, gapYMm);
  const RectMm ia = sheetInk(a), ib = sheetInk(b);
  const double x0 = std::max(ia.x - gx, ib.x - gx), x1 = std::min(ia.right() + gx, ib.right() + gx);
  const double y0 = std::max(ia.y - gy, ib.y - gy), y1 = std::min(ia.bottom() + gy, ib.bottom() + gy);
  // Boxes that do not meet once grown by the gaps can neither touch nor crowd each other.
  if (x1 <= x0 || y1 <= y0) return PairVerdict::ok;
  const int64_t c0 = static_cast<int64_t>(std::floor(x0 / kPairCellMm)), c1 = static_cast<int64_t>(std::ceil(x1 / kPairCellMm));
  const int64_t r0 = static_cast<int64_t>(std::floor(y0 / kPairCellMm)), r1 = static_cast<int64_t>(std::ceil(y1 / kPairCellMm));
  const int64_t cols = c1 - c0;
  // Elliptic kernel: per row offset, the largest column offset inside it.
  const double rx = std::max(0.0, gx - std::sqrt(2.0) * kPairCellMm), ry = std::max(0.0, gy - std::sqrt(2.0) * kPairCellMm);
  const int64_t kry = ry > 0 ? static_cast<int64_t>(std::ceil(ry / kPairCellMm)) : 0;
  const int64_t krx = rx > 0 ? static_cast<int64_t>(std::ceil(rx / kPairCellMm)) : 0;
  // Rows whose offset admits no column stay −1 and are skipped later; with both radii zero only
  // the centre cell, offset 0, is kept.
  std::vector<int64_t> half(static_cast<size_t>(2 * kry + 1), -1);
  for (int64_t dy = -kry; dy <= kry; ++dy)
    for (int64_t dx = 0; dx <= krx; ++dx) {
      const double ex = rx > 0 ? dx * kPairCellMm / rx : (dx == 0 ? 0.0 : 2.0);
      const double ey = ry > 0 ? dy * kPairCellMm / ry : (dy == 0 ? 0.0 : 2.0);
      if ((rx > 0 || dx == 0) && (ry > 0 || dy == 0) && ex * ex + ey * ey < (rx > 0 || ry > 0 ? 1.0 : 2.0)) half[dy + kry] = dx;
    }
  // Rows per band keep a band at or under bandCells cells: 1,000 columns and 400,000 cells give
  // 400 rows, never fewer than one nor more than the region holds.
  const int64_t bandRows = std::max<int64_t>(1, std::min(r1 - r0, bandCells / std::max<int64_t>(1, cols)));
  std::vector<uint8_t> cellsA, cellsB;
  std::vector<int32_t> prefix(static_cast<size_t>(cols + 1));
  bool anyA = false, anyB = false, close = false;
  for (int64_t br = r0; br < r1; br += bandRows) {
    const int64_t be = std::min(r1, br + bandRows);
    const int64_t bb0 = std::max(r0, br - kry), bb1 = std::min(r1, be + kry);
    rasterise(a, c0, cols, br, be, cellsA);
    rasterise(b, c0, cols, bb0, bb1, cellsB);
    for (int64_t r = br; r < be; ++r) {
      const uint8_t* rowA = cellsA.data() + (r - br) * cols;
      if (!std::any_of(rowA, rowA + cols, [](uint8_t v) { return v != 0; })) continue;
      anyA = true;
      // Row r always lies in [bb0, bb1), because the second piece's rows contain the band's.
      const uint8_t* sameB = cellsB.data() + (r - bb0) * cols;
      for (int64_t c = 0; c < cols; ++c)
        if (rowA[c] && sameB[c]) return PairVerdict::overlap;
      // Once close is found the kernel scan stops, but later rows are still checked for overlap,
      // which outranks closeness.
      for (int64_t dy = -kry; dy <= kry && !close; ++dy) {
        const int64_t rb = r + dy;
        if (rb < bb0 || rb >= bb1 || half[dy + kry] < 0) continue;
        const uint8_t* rowB = cellsB.data() + (rb - bb0) * cols;
        // prefix[0] stays 0 from construction, so prefix[k] counts the second piece's ink in its
        // first k columns and any window [c − h, c + h] costs two reads.
        for (int64_t c = 0; c < cols; ++c) prefix[c + 1] = prefix[c] + rowB[c];
        const int64_t h = half[dy + kry];
        for (int64_t c = 0; c < cols && !close; ++c)
          close = rowA[c] && prefix[std::min(cols, c + h + 1)] - prefix[std::max<int64_t>(0, c - h)] > 0;
      }
    }
    anyB = anyB || std::any_of(cellsB.begin(), cellsB.end(), [](uint8_t v) { return v != 0; });
  }
  if (!anyA || !anyB) return PairVerdict::ok;
  return close ? PairVerdict::close : PairVerdict::ok;
}

}  // namespace kp
