// Whether two placed pieces overlap or come closer than the gaps, decided on their ink at 0.5 mm
// cells. The region examined is where the two ink boxes, grown by the gaps, meet; it is walked in
// bands of at most 400,000 cells (the second piece taken with the kernel's reach above and below each
// band), so a large piece is judged on its ink however big the region, in bounded memory.
#pragma once
#include "engine/gangsheet/ink_shape.h"

namespace kp {

enum class PairVerdict : uint8_t { ok, overlap, close };

struct PlacedShape {
  const InkShape* shape = nullptr;
  double xMm = 0, yMm = 0;  // top-left of the placement box on the sheet
};

inline constexpr double kPairCellMm = 0.5;
inline constexpr int64_t kPairBandCells = 400'000;

[[nodiscard]] PairVerdict inkPairTest(const PlacedShape& a, const PlacedShape& b, double gapXMm, double gapYMm,
                                      int64_t bandCells = kPairBandCells);

}  // namespace kp
