// Bit sets for packing by the shape of the ink: the spacing kernel, a footprint prepared for fast
// collision tests (dilated by the kernel, packed in 64-bit words, rows in coarse-to-fine order,
// longest runs per row) and the growing grid of stamped footprints with the longest free run of each
// row. A test at any column reads two grid words per shape word and shifts them, so no per-shift
// copies of the shape are kept. Memory: one bit per cell, rows added only as deep as pieces go.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/gangsheet/ink_shape.h"

namespace kp {

// Per row offset dy in [-ry, ry], the largest column offset within the gaps (-1: none on that row).
struct SpacingKernel {
  int32_t rx = 0, ry = 0;
  std::vector<int32_t> half;  // 2 * ry + 1 entries
};
[[nodiscard]] SpacingKernel makeSpacingKernel(double gapXMm, double gapYMm, double cellMm);

struct PreparedShape {
  Footprint plain;
  int32_t dw = 0, dh = 0, words = 0;  // dilated size, words per dilated row
  std::vector<uint64_t> bits;         // dilated footprint, dh × words, bit i of word k = column 64k + i
  std::vector<uint64_t> plainBits;    // plain footprint, plain.h × plainWords
  int32_t plainWords = 0;
  std::vector<int32_t> rowOrder;      // non-empty dilated rows, coarse to fine
  std::vector<int32_t> runs;          // longest run of set cells per dilated row
  int32_t longestRow = 0;             // dilated row with the longest run
  int32_t longestStart = 0;           // its first column
  int32_t firstRow = 0;               // first non-empty dilated row
};
[[nodiscard]] PreparedShape prepareShape(Footprint plain, const SpacingKernel& kernel);

// Stamped plain footprints. Column 0 is the first usable column; `pad` free columns lie on each side
// and `top` free rows above row 0; rows below the grown height are free.
class BitGrid {
 public:
  BitGrid(int32_t usableColumns, int32_t pad, int32_t top);
  // Whether `shape`'s dilated footprint meets no stamped cell with its plain top-left at (col, row);
  // `work` counts the row comparisons.
  [[nodiscard]] bool fits(const PreparedShape& shape, const SpacingKernel& kernel, int32_t col, int32_t row, int64_t& work) const;
  // Whether the row the shape's longest run and first row would land on can take them at all.
  [[nodiscard]] bool mayFit(const PreparedShape& shape, const SpacingKernel& kernel, int32_t row) const;
  // Returns true when some cell was already set (stamps overlapping).
  bool stamp(const PreparedShape& shape, int32_t col, int32_t row);
  // Clears the cells of a stamp (which must not overlap another stamp's cells).
  void unstamp(const PreparedShape& shape, int32_t col, int32_t row);
  // The columns where `shape`'s longest run, placed with its plain top-left at (col, row), would lie
  // on free cells: bit c of `out` for column c (0 .. columns - 1). One pass of word operations, so a
  // row scan tests the full shape only where this necessary condition holds.
  void candidateColumns(const PreparedShape& shape, const SpacingKernel& kernel, int32_t row, std::vector<uint64_t>& out) const;
  [[nodiscard]] int32_t columns() const { return usable_; }
  [[nodiscard]] int32_t pad() const { return pad_; }

 private:
  void grow(int64_t rows);
  void refreshRuns(int64_t gridRow);
  [[nodiscard]] uint64_t wordAt(const uint64_t* row, int64_t bit) const;
  int32_t usable_, pad_, top_;
  int64_t stride_ = 0, rows_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<int32_t> freeRun_;  // per grid row
};

}  // namespace kp
