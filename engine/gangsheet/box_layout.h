// The conventional layout ("Encaixe convencional (caixas)"): every copy is its bounding box grown by
// the gaps, packed one by one by the maximal-free-rectangles method with the bottom-left rule, in
// integer hundredths of a millimetre. Four orders of the copies are tried; the one placing most, then
// using the least length, wins. Pruning compares only the rectangles a placement created against the
// others (an untouched rectangle cannot lie inside a part of one it did not overlap), so a sheet of
// thousands of copies stays near linear per placement.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/gangsheet/sheet_model.h"

namespace kp {

struct BoxCopy {
  int32_t item = 0, index = 0;  // position in the item list, copy number
  int64_t w = 0, h = 0;         // inflated by the gaps, hundredths of a millimetre
  bool canTurn = false;         // may rotate and is not square
};

struct Rect64 {
  int64_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect64&) const = default;
};

struct BoxProblem {
  std::vector<BoxCopy> copies;
  std::vector<std::string> invalidItems;  // ids of items left out
  int64_t areaW = 0, areaH = 0;            // usable width + gap, free length + gap
  std::vector<Rect64> fixed;               // rectangles already taken (inflated), e.g. kept pieces
};

struct BoxSpot {
  bool placed = false;
  bool turned = false;
  bool tooWide = false;  // unplaced because no form fits the width
  int64_t x = 0, y = 0;
};

struct BoxRun {
  std::vector<BoxSpot> spots;  // per copy of the problem
  int64_t placed = 0;
  int64_t usedLength = 0;  // largest inflated bottom edge
  int64_t tieValue = 0;    // sum of the placed copies' y: lower sheets win ties
};

[[nodiscard]] BoxProblem makeBoxProblem(const std::vector<GangItem>& items, const GangRoll& roll);
// `order` lists copy indices of the problem; copies not listed stay unplaced.
[[nodiscard]] BoxRun runBoxes(const BoxProblem& problem, const std::vector<int32_t>& order);
// The four orders of the conventional layout, in their fixed sequence.
[[nodiscard]] std::vector<std::vector<int32_t>> boxOrders(const BoxProblem& problem);
// true when run `a` is better than `b`: more placed, then shorter.
[[nodiscard]] bool betterBoxRun(const BoxRun& a, const BoxRun& b);

[[nodiscard]] GangLayout buildBoxLayout(const BoxProblem& problem, const BoxRun& run, const std::vector<GangItem>& items,
                                        const GangRoll& roll);

struct BoxLayoutResult {
  GangLayout layout;
  int32_t strategy = 0;
};
// Throws UserError when the items ask for more than kMaxSheetCopies copies.
[[nodiscard]] BoxLayoutResult boxLayout(const std::vector<GangItem>& items, const GangRoll& roll);

}  // namespace kp
