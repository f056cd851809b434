// Packing by the shape of the ink: every copy's ink becomes a footprint on a grid of square cells,
// kept apart by the spacing kernel, and copies are placed one by one at the first free position
// scanning the roll top-down and left to right, in the orientation whose bottom ends highest. Copies
// of one item share their orientations and resume scanning where the previous copy stopped. A run
// that needs more than 60,000,000 row tests is abandoned, so a hostile sheet costs bounded time.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/gangsheet/bit_grid.h"
#include "engine/gangsheet/ink_shape.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct NestOrientation {
  int32_t rot = 0;
  InkShape shape;
  PreparedShape prepared;
};

struct NestPiece {
  int32_t item = 0, index = 0;    // item position, copy number
  std::vector<int32_t> orients;   // indices into ContourProblem::orients (shared by the item's copies)
  int64_t area = 0;               // cells of the first orientation
  int32_t wCells = 0, hCells = 0;
};

// A piece already on the sheet, stamped before any copy is placed (its ink at its own sub-cell phase).
struct FixedFootprint {
  PreparedShape shape;
  int32_t col = 0, row = 0;
};

struct ContourProblem {
  double cell = 1;
  SpacingKernel kernel;
  int32_t columns = 0;                // usable width in cells
  std::optional<int32_t> maxRows;
  std::vector<NestOrientation> orients;
  std::vector<NestPiece> pieces;
  std::vector<std::string> invalidItems;
  std::vector<FixedFootprint> fixed;
};

struct ContourOptions {
  bool force = false;                           // build the problem even when no piece differs from its box
  const std::vector<std::string>* only = nullptr;  // copy keys to place (none: every copy)
  const std::vector<Placement>* fixed = nullptr;   // pieces kept where they are
};

struct NestSpot {
  bool placed = false, tooWide = false;
  int32_t orient = -1, col = 0, row = 0;
};

struct NestRun {
  std::vector<NestSpot> spots;  // per piece
  int64_t placed = 0;
  int64_t usedRows = 0;
  int64_t tieValue = 0;  // sum of the placed rows
};

inline constexpr int64_t kNestWorkLimit = 60'000'000;

// Cell of the packing grid for a roll: 0.5 / 1 / 2 mm by usable width, at most max(0.5, gap / 3).
[[nodiscard]] double nestCellMm(const GangRoll& roll);

// None when there is nothing to gain (no piece differs from its box, unless `force`), no piece, or the
// usable width is under one cell.
[[nodiscard]] std::optional<ContourProblem> makeContourProblem(const std::vector<GangItem>& items, const GangRoll& roll,
                                                               const InkShapes& shapes, const ContourOptions& options = {});
// None when the work limit ran out.
[[nodiscard]] std::optional<NestRun> runNest(const ContourProblem& problem, const std::vector<int32_t>& order,
                                             int64_t workLimit = kNestWorkLimit);
[[nodiscard]] std::vector<std::vector<int32_t>> nestOrders(const ContourProblem& problem);
[[nodiscard]] bool betterNestRun(const NestRun& a, const NestRun& b);  // more placed, then fewer rows
[[nodiscard]] GangLayout buildNestLayout(const ContourProblem& problem, const NestRun& run, const std::vector<GangItem>& items,
                                         const GangRoll& roll);

struct ContourLayoutResult {
  GangLayout layout;
  int32_t strategy = 0;
};
[[nodiscard]] std::optional<ContourLayoutResult> contourLayout(const std::vector<GangItem>& items, const GangRoll& roll,
                                                               const InkShapes& shapes);

}  // namespace kp
