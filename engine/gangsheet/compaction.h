// Compaction ("Compactar"): each piece in turn, taken off a fine sheet field, slides up one row at a
// time (with a sideways shift of up to 8 cells when straight up is blocked) and then left, as long
// as its ink keeps the spacing (at least 1 mm) from every other ink; up to four passes, until a pass
// moves nothing. A piece that does not fit where it stands (it overlaps) is left alone.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/gangsheet/bit_grid.h"
#include "engine/gangsheet/ink_shape.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct CompactOptions {
  double cellMm = 0;  // 0: 0.25 mm up to 700 mm usable width, else 0.5 mm
  int32_t passes = 4;
  bool mark = true;   // moved pieces become `manual`
};

struct CompactResult {
  std::vector<Placement> placements;
  int64_t moved = 0, skipped = 0;
};

[[nodiscard]] double compactionCellMm(const GangRoll& roll, int64_t pieces);

// Cells of ink footprints a compaction takes at most; beyond, the sheet is left as it is (every piece
// counted as skipped), so a few enormous pieces cannot exhaust memory.
inline constexpr double kMaxCompactionCells = 64e6;

// The fine field of compaction and manual moves: column 0 is the usable area's left edge, row 0 the
// top margin line, padded so that pieces reaching into the margins can still be stamped. The spacing
// kernel comes from the gaps, each at least 1 mm.
struct InkField {
  double cell = 0.25;
  SpacingKernel kernel;
  int32_t columns = 1;
  BitGrid grid;
};
[[nodiscard]] InkField makeInkField(const GangRoll& roll, double cellMm);

// A piece's ink where its placement box's top-left is (xMm, yMm): the footprint at that sub-cell
// phase (positions within 0.02 cell of a grid line count as on it) and the cell of its top-left.
struct InkStamp {
  PreparedShape shape;
  int32_t col = 0, row = 0;
};
[[nodiscard]] InkStamp inkStampAt(const InkField& field, const GangRoll& roll, const InkShape& shape, double xMm, double yMm);

// The free position nearest to the wanted one (the placement box's top-left, mm) within `radiusMm`,
// searched ring by ring on the field's cells, for `onGrid` (the piece's footprint on whole cells);
// none when nothing within the radius is free.
struct PositionMm {
  double xMm = 0, yMm = 0;
  bool operator==(const PositionMm&) const = default;
};
[[nodiscard]] std::optional<PositionMm> nearestFreePosition(const InkField& field, const GangRoll& roll, const InkShape& shape,
                                                          const PreparedShape& onGrid, double wantedXMm, double wantedYMm,
                                                          double radiusMm);

[[nodiscard]] CompactResult compactSheet(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                         const GangRoll& roll, const InkShapes& shapes, const CompactOptions& options = {});

}  // namespace kp
