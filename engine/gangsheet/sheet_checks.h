// What the "Conferência" shows about a sheet: the sheet length, the placement checks (outside the
// usable width or the length, overlapping, too close, missing and extra copies), the warnings about
// each item's art and the sheet's statistics. Pieces are judged on their ink boxes when the arts are
// known, and on their ink cell by cell when a mask is involved.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/gangsheet/ink_shape.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct SheetProblem {
  std::string level;  // "error", "warning" or "info"
  std::string code;   // "width", "length", "overlap", "spacing", "missing", "extra", "lowres", ...
  std::string message;
  std::vector<std::string> keys;  // placements concerned
  std::string itemId;             // item concerned
  bool operator==(const SheetProblem&) const = default;
};

// Top margin raised to the lowest bottom edge (of the ink with `shapes`, else of the boxes) plus the
// bottom margin; 0 without pieces.
[[nodiscard]] double sheetLengthMm(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                   const GangRoll& roll, const InkShapes* shapes);

[[nodiscard]] std::vector<SheetProblem> checkSheet(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                                   const GangRoll& roll, const InkShapes* shapes);

[[nodiscard]] std::vector<SheetProblem> artWarnings(const GangArt& art, const GangItem& item, int32_t outputDpi);

struct SheetStats {
  int64_t requested = 0, placed = 0;
  double mediaWidthMm = 0, usableWidthMm = 0, lengthMm = 0;
  double mediaAreaMm2 = 0, usableAreaMm2 = 0, boxesAreaMm2 = 0, occupancyPct = 0, emptyAreaMm2 = 0;
  double visibleAreaMm2 = 0, realOccupancyPct = 0;
  double savedLengthMm = 0, savedPct = 0, savedMediaAreaMm2 = 0;
  std::optional<double> savedCost, filmCost;
};

[[nodiscard]] SheetStats sheetStats(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                    const InkShapes& shapes, const GangRoll& roll, std::optional<double> baselineLengthMm);

}  // namespace kp
