/*
 * Builds the box layout. Each copy becomes its millimetre box plus the gaps, converted to integer
 * hundredths. The copies are placed one at a time in a given order onto a set of maximal free
 * rectangles, choosing the lowest bottom edge, then the leftmost rectangle, then no turn. The gap
 * is added to both the copies and the area, so the last copy of a row or column needs no trailing
 * gap. boxLayout runs each of the four orders on a fresh FreeRects, keeps the best by
 * betterBoxRun, and buildBoxLayout converts the spots back to millimetres inside the margins.
 */
#include "engine/gangsheet/box_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kp {
namespace {

// Worked example: 12.3456 mm becomes 1235.
int64_t hundredths(double mm) { return static_cast<int64_t>(std::llround(mm * 100)); }

bool overlaps(const Rect64& a, const Rect64& b) {
  // Intervals are half-open, so rectangles that only share an edge do not overlap.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool contains(const Rect64& outer, const Rect64& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The maximal free rectangles of the area, kept free of rectangles contained in another.
class FreeRects {
 public:
  explicit FreeRects(Rect64 area) { rects_.push_back(area); }

  // Each rectangle hit by `used` is replaced by up to four strips: left, right, above and below
  // it, each spanning r's full other side. Worked example: r = {0, 0, 100, 100} and used = {30, 0,
  // 20, 40} give {0,0,30,100}, {50,0,50,100} and {0,40,100,60}.
  void use(const Rect64& used) {
    fresh_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < rects_.size(); ++i) {
      const Rect64 r = rects_[i];
      if (!overlaps(r, used)) {
        // Rectangles that are not hit are compacted in place.
        rects_[kept++] = r;
        continue;
      }
      if (used.x > r.x) fresh_.push_back({r.x, r.y, used.x - r.x, r.h});
      if (used.x + used.w < r.x + r.w) fresh_.push_back({used.x + used.w, r.y, r.x + r.w - used.x - used.w, r.h});
      if (used.y > r.y) fresh_.push_back({r.x, r.y, r.w, used.y - r.y});
      if (used.y + used.h < r.y + r.h) fresh_.push_back({r.x, used.y + used.h, r.w, r.y + r.h - used.y - used.h});
    }
    rects_.resize(kept);
    // A part lies inside the rectangle it came from, which is gone; untouched rectangles were already
    // maximal, so only the parts need testing (against everything, the earlier of twins staying).
    const size_t old = rects_.size();
    for (size_t i = 0; i < fresh_.size(); ++i) {
      const Rect64& f = fresh_[i];
      if (f.w <= 0 || f.h <= 0) continue;
      bool inside = false;
      for (size_t j = 0; j < old && !inside; ++j) inside = contains(rects_[j], f);
      for (size_t j = 0; j < fresh_.size() && !inside; ++j)
        inside = j != i && contains(fresh_[j], f) && (!(fresh_[j] == f) || j < i);
      if (!inside) rects_.push_back(f);
    }
  }
  [[nodiscard]] const std::vector<Rect64>& rects() const { return rects_; }

 private:
  std::vector<Rect64> rects_, fresh_;
};

}  // namespace

BoxProblem makeBoxProblem(const std::vector<GangItem>& items, const GangRoll& roll) {
  checkCopyCount(items);
  BoxProblem p;
  const int64_t gx = hundredths(std::max(0.0, roll.gapXMm)), gy = hundredths(std::max(0.0, roll.gapYMm));
  p.areaW = hundredths(usableWidthMm(roll)) + gx;
  // With no length limit, 10^9 hundredths stands for an unbounded roll. Margins longer than the
  // roll leave a length of 0 plus the gap. Worked example: 1000 mm with 10 + 10 mm margins and a 5
  // mm gap gives 98500.
  p.areaH = roll.maxLengthMm ? std::max<int64_t>(0, hundredths(*roll.maxLengthMm - roll.marginTopMm - roll.marginBottomMm)) + gy
                             : int64_t{1'000'000'000};
  for (size_t i = 0; i < items.size(); ++i) {
    const GangItem& it = items[i];
    // Invalid items are recorded by id and get no copies.
    if (!invalidReason(it).empty()) {
      p.invalidItems.push_back(it.id);
      continue;
    }
    const int64_t w = hundredths(it.widthMm) + gx, h = hundredths(it.heightMm) + gy;
    for (int32_t k = 0; k < static_cast<int32_t>(it.qty); ++k)
      p.copies.push_back({static_cast<int32_t>(i), k, w, h, it.allowRotate && hundredths(it.widthMm) != hundredths(it.heightMm)});
  }
  return p;
}

BoxRun runBoxes(const BoxProblem& problem, const std::vector<int32_t>& order) {
  BoxRun run;
  run.spots.resize(problem.copies.size());
  FreeRects free({0, 0, problem.areaW, problem.areaH});
  // Fixed rectangles are consumed before any copy is placed.
  for (const Rect64& f : problem.fixed) free.use(f);
  for (int32_t c : order) {
    const BoxCopy& box = problem.copies[c];
    BoxSpot& spot = run.spots[c];
    bool found = false;
    int64_t bestBottom = 0, bestX = 0;
    Rect64 bestRect;
    for (const Rect64& r : free.rects()) {
      for (int turn = 0; turn < (box.canTurn ? 2 : 1); ++turn) {
        const int64_t w = turn ? box.h : box.w, h = turn ? box.w : box.h;
        if (w > r.w || h > r.h) continue;
        const int64_t bottom = r.y + h;
        // spot.turned holds the current best candidate's turn, so on an exact tie an unturned form
        // replaces a turned one.
        const bool better = !found || bottom < bestBottom || (bottom == bestBottom && r.x < bestX) ||
                            (bottom == bestBottom && r.x == bestX && spot.turned && !turn);
        if (!better) continue;
        found = true, bestBottom = bottom, bestX = r.x;
        spot.turned = turn != 0;
        bestRect = {r.x, r.y, w, h};
      }
    }
    if (!found) {
      spot.turned = false;
      // A copy counts as too wide only when no allowed form fits the area width. Any other miss is
      // reported as a length problem.
      spot.tooWide = box.w > problem.areaW && (!box.canTurn || box.h > problem.areaW);
      continue;
    }
    spot.placed = true, spot.x = bestRect.x, spot.y = bestRect.y;
    free.use(bestRect);
    ++run.placed;
    run.usedLength = std::max(run.usedLength, bestBottom);
    run.tieValue += bestRect.y;
  }
  return run;
}

std::vector<std::vector<int32_t>> boxOrders(const BoxProblem& problem) {
  struct Key {
    int64_t a, b;
  };
  using KeyOf = Key (*)(const BoxCopy&);
  // The keys are: longest side then area, area then longest side, height then width, and width
  // then height. Each is sorted descending.
  const KeyOf keys[4] = {
      [](const BoxCopy& c) { return Key{std::max(c.w, c.h), c.w * c.h}; },
      [](const BoxCopy& c) { return Key{c.w * c.h, std::max(c.w, c.h)}; },
      [](const BoxCopy& c) { return Key{c.h, c.w}; },
      [](const BoxCopy& c) { return Key{c.w, c.h}; },
  };
  std::vector<std::vector<int32_t>> orders;
  for (KeyOf key : keys) {
    std::vector<int32_t> order(problem.copies.size());
    std::iota(order.begin(), order.end(), 0);
    // Copies are listed by item position, then index: a stable sort keeps that for ties.
    std::stable_sort(order.begin(), order.end(), [&](int32_t i, int32_t j) {
      const Key a = key(problem.copies[i]), b = key(problem.copies[j]);
      return a.a != b.a ? a.a > b.a : a.b > b.b;
    });
    orders.push_back(std::move(order));
  }
  return orders;
}

bool betterBoxRun(const BoxRun& a, const BoxRun& b) {
  return a.placed != b.placed ? a.placed > b.placed : a.usedLength < b.usedLength;
}

GangLayout buildBoxLayout(const BoxProblem& problem, const BoxRun& run, const std::vector<GangItem>& items,
                          const GangRoll& roll) {
  GangLayout layout;
  for (size_t c = 0; c < problem.copies.size(); ++c) {
    const BoxCopy& box = problem.copies[c];
    const GangItem& item = items[box.item];
    const BoxSpot& spot = run.spots[c];
    if (!spot.placed) {
      layout.unplaced.push_back({item.id, box.index, spot.tooWide ? kReasonWidth : kReasonLength});
      continue;
    }
    Placement p;
    p.itemId = item.id, p.index = box.index, p.key = copyKey(item.id, box.index);
    // Positions return from hundredths and move inside the margins. Sizes use the item's exact
    // millimetres, without the gaps.
    p.xMm = roll.marginLeftMm + spot.x / 100.0;
    p.yMm = roll.marginTopMm + spot.y / 100.0;
    p.wMm = spot.turned ? item.heightMm : item.widthMm;
    p.hMm = spot.turned ? item.widthMm : item.heightMm;
    p.rot = spot.turned ? 90 : 0;
    layout.placements.push_back(std::move(p));
  }
  sortPlacements(layout.placements);
  layout.sig = sheetSignature(items, roll);
  return layout;
}

BoxLayoutResult boxLayout(const std::vector<GangItem>& items, const GangRoll& roll) {
  const BoxProblem problem = makeBoxProblem(items, roll);
  const auto orders = boxOrders(problem);
  BoxRun best;
  int32_t strategy = 0;
  for (size_t i = 0; i < orders.size(); ++i) {
    BoxRun run = runBoxes(problem, orders[i]);
    // The first run seeds `best`. A later order replaces it only when strictly better, so on a tie
    // the earliest order and its index are kept.
    if (i == 0 || betterBoxRun(run, best)) best = std::move(run), strategy = static_cast<int32_t>(i);
  }
  return {buildBoxLayout(problem, best, items, roll), strategy};
}

}  // namespace kp
