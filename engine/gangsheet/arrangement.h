// The automatic arrangement ("Organizar automaticamente"): the box layout, then, when the arts are
// known, the packing by ink followed by compaction; the ink wins when it places more copies or as
// many on a shorter sheet. The engine keeps no clock: the caller measures `ms`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct InvalidItem {
  std::string itemId, reason;
  bool operator==(const InvalidItem&) const = default;
};

struct ArrangeReport {
  int64_t requested = 0, placed = 0;
  std::vector<InvalidItem> invalid;
  double ms = 0;
  int32_t strategy = 0;
  std::string method = "caixas";  // or "contorno"
  double baselineLengthMm = 0;
  int64_t baselinePlaced = 0;
};

struct Arrangement {
  GangLayout layout;
  ArrangeReport report;
};

// `arts` null: boxes only. Throws UserError beyond kMaxSheetCopies copies.
[[nodiscard]] Arrangement arrangeSheet(const std::vector<GangItem>& items, const GangRoll& roll, const std::vector<GangArt>* arts);

// After a packing by ink: compaction of 1–400 pieces, kept only when nothing was lost and the sheet
// did not grow.
[[nodiscard]] GangLayout compactAfterNesting(GangLayout layout, const std::vector<GangItem>& items, const GangRoll& roll,
                                             const std::vector<GangArt>& arts);

}  // namespace kp
