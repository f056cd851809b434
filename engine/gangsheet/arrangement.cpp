/*
 * Chooses the automatic arrangement. The box layout is always computed and measured as the
 * baseline. When arts are given, a packing by ink shapes competes with it and is compacted if it
 * wins. Items rejected by invalidReason are listed in the report.
 */
#include "engine/gangsheet/arrangement.h"

#include "engine/gangsheet/box_layout.h"
#include "engine/gangsheet/compaction.h"
#include "engine/gangsheet/contour_layout.h"
#include "engine/gangsheet/sheet_checks.h"

namespace kp {

GangLayout compactAfterNesting(GangLayout layout, const std::vector<GangItem>& items, const GangRoll& roll,
                               const std::vector<GangArt>& arts) {
  const size_t n = layout.placements.size();
  // No compaction for an empty layout or one with more than 400 placements; the layout is returned
  // unchanged.
  if (n < 1 || n > 400) return layout;
  const InkShapes shapes(arts);
  CompactOptions options;
  options.mark = false;
  CompactResult compacted = compactSheet(layout.placements, items, roll, shapes, options);
  const double before = sheetLengthMm(layout.placements, items, roll, &shapes);
  const double after = sheetLengthMm(compacted.placements, items, roll, &shapes);
  // The compacted placements replace the layout only if none was lost and the ink-measured length
  // did not grow beyond a 1e-6 mm tolerance.
  if (compacted.placements.size() == n && after <= before + 1e-6) layout.placements = std::move(compacted.placements);
  return layout;
}

Arrangement arrangeSheet(const std::vector<GangItem>& items, const GangRoll& roll, const std::vector<GangArt>* arts) {
  Arrangement out;
  BoxLayoutResult boxes = boxLayout(items, roll);
  for (const GangItem& item : items)
    if (std::string why = invalidReason(item); !why.empty()) out.report.invalid.push_back({item.id, why});
  out.report.requested = requestedCopies(items);
  std::optional<InkShapes> shapes;
  if (arts) shapes.emplace(*arts);
  // When arts exist, the baseline is measured with the same ink shapes as the contour candidate,
  // so both lengths are comparable.
  out.report.baselineLengthMm = sheetLengthMm(boxes.layout.placements, items, roll, shapes ? &*shapes : nullptr);
  out.report.baselinePlaced = static_cast<int64_t>(boxes.layout.placements.size());
  out.layout = std::move(boxes.layout);
  out.report.strategy = boxes.strategy;
  if (arts) {
    if (auto contour = contourLayout(items, roll, *shapes)) {
      const int64_t placed = static_cast<int64_t>(contour->layout.placements.size());
      const double length = sheetLengthMm(contour->layout.placements, items, roll, &*shapes);
      // The ink layout wins by placing more copies, or the same number on a sheet shorter by more
      // than 1e-6 mm.
      if (placed > out.report.baselinePlaced || (placed == out.report.baselinePlaced && length < out.report.baselineLengthMm - 1e-6)) {
        out.layout = compactAfterNesting(std::move(contour->layout), items, roll, *arts);
        out.report.strategy = contour->strategy;
        out.report.method = "contorno";
      }
    }
  }
  out.report.placed = static_cast<int64_t>(out.layout.placements.size());
  out.layout.sig = sheetSignature(items, roll);
  return out;
}

}  // namespace kp
