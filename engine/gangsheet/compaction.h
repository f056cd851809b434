// Compaction ("Compactar"): each piece in turn, taken off a fine sheet field, slides up one row at a
// time (with a sideways shift of up to 8 cells when straight up is blocked) and then left, as long
// as its ink keeps the spacing (at least 1 mm) from every other ink; up to four passes, until a pass
// moves nothing. A piece that does not fit where it stands (it overlaps) is left alone.
#pragma once
#include <cstdint>
#include <vector>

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

[[nodiscard]] CompactResult compactSheet(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                         const GangRoll& roll, const InkShapes& shapes, const CompactOptions& options = {});

}  // namespace kp
