/*
 * Picks the sheet that places the most copies on the least film among three contenders: the
 * box-only arrangement, the current arrangement with ink shapes, and a seeded search. When an ink
 * problem can be built, the search first tries contour nesting orders and compacts its winner. It
 * then always runs a box search. Both searches draw from one Mulberry32, so running them in this
 * order is what makes a seed give the same sheet. A Search value carries the options, run count,
 * clock start and latched timeout across both, and better ranks every contender the same way.
 */
#include "engine/gangsheet/optimiser.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "engine/core/error.h"
#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/box_layout.h"
#include "engine/gangsheet/contour_layout.h"
#include "engine/gangsheet/sheet_checks.h"

namespace kp {

// Unsigned 32-bit arithmetic wraps modulo 2^32, so every step is exact and the output stays below
// 2^32. Dividing by 2^32 therefore gives a value in [0, 1), never 1.
double Mulberry32::next() {
  state_ += 0x6D2B79F5u;
  uint32_t t = state_;
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  return double(t ^ (t >> 14)) / 4294967296.0;
}

namespace {

// tie breaks a tie in placed copies and length. The baselines use 0 and the search results 1, so
// on a full tie a baseline is kept.
struct Result {
  GangLayout layout;
  double lengthMm = 0;
  int64_t placed = 0;
  double tie = 0;
};

// Ranks by copies placed, then by length with a 1e-9 mm tolerance, then by the lower tie. For
// example, 500 mm and 500.0000000005 mm count as the same length, and the tie decides.
bool better(const Result& a, const Result& b) {
  if (a.placed != b.placed) return a.placed > b.placed;
  if (a.lengthMm < b.lengthMm - 1e-9) return true;
  if (b.lengthMm < a.lengthMm - 1e-9) return false;
  return a.tie < b.tie;
}

// The search's shared state: budget, cancellation, progress and the count of layout runs.
struct Search {
  const OptimiseOptions& options;
  double start = 0;
  int64_t runs = 0;
  bool timedOut = false;

  // Throws UserError, ending the whole optimisation; it runs before every layout run.
  void checkCancel() const {
    if (options.cancelled && options.cancelled()) throw UserError("Otimização cancelada");
  }
  // Once the budget is exceeded, timedOut stays true for the rest of the search. With no clock it
  // is never set, so only attempts bound the rounds.
  bool spent() {
    if (!timedOut && options.nowMs && options.nowMs() - start >= options.budgetMs) timedOut = true;
    return timedOut;
  }
  void report(double fraction, const char* label) const {
    if (options.progress) options.progress(fraction, label);
  }
};

// Moves the element at `from` to `to` (to < from).
void moveTo(std::vector<int32_t>& order, size_t from, size_t to) {
  // Erasing then inserting shifts the elements in between one place later: {a, b, c, d} with from
  // 3 and to 1 becomes {a, d, b, c}.
  const int32_t v = order[from];
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), v);
}

// One of the `count / 4` copies lowest on the sheet, moved earlier in the order.
void mutate(std::vector<int32_t>& order, std::vector<std::pair<int64_t, int32_t>> lowest, Mulberry32& random) {
  if (lowest.empty()) return;
  // The pairs are (bottom, index). Sorting by bottom, descending, puts the copies that end lowest
  // on the sheet first; the stable sort keeps the given order among equal bottoms.
  std::stable_sort(lowest.begin(), lowest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // k is a quarter of the placed copies, rounded up and at least 1: 9 placed gives (9 + 3) / 4 = 3
  // candidates.
  const size_t k = std::max<size_t>(1, std::min(lowest.size(), (lowest.size() + 3) / 4));
  const int32_t copy = lowest[static_cast<size_t>(random.next() * double(k))].second;
  // g is where the chosen copy sits in the order now; the new position is drawn uniformly from the
  // positions before it.
  const size_t g = static_cast<size_t>(std::find(order.begin(), order.end(), copy) - order.begin());
  const size_t to = static_cast<size_t>(random.next() * double(std::max<size_t>(1, g)));
  // A copy already first (g = 0) draws to = 0 and stays, leaving the order unchanged.
  if (to < g) moveTo(order, g, to);
}

template <class Weight>
std::vector<int32_t> freshOrder(size_t n, Mulberry32& random, Weight weight) {
  std::vector<double> keys(n);
  // Each key is the weight times a factor in [0.75, 1.25), so bigger pieces tend to go first but
  // not always. Area 100 draws a key from 75 up to 125 and area 80 one from 60 up to 100, so the
  // smaller piece can still come first.
  for (size_t i = 0; i < n; ++i) keys[i] = weight(i) * (0.75 + 0.5 * random.next());
  std::vector<int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return keys[a] > keys[b]; });
  return order;
}

std::optional<Result> contourSearch(const std::vector<GangItem>& items, const GangRoll& roll, const ContourProblem& problem,
                                    Search& search, Mulberry32& random) {
  std::optional<NestRun> best;
  std::vector<int32_t> bestOrder;
  // Each order is run once, and a run that returns nothing is ignored. A run wins by more placed
  // pieces, then fewer used rows, then the lower tieValue. Its order is kept with it so that later
  // rounds mutate the winner's order.
  const auto consider = [&](std::vector<int32_t> order) {
    search.checkCancel();
    ++search.runs;
    auto run = runNest(problem, order);
    if (!run) return;
    const bool wins = !best || run->placed > best->placed ||
                      (run->placed == best->placed && (run->usedRows < best->usedRows ||
                                                       (run->usedRows == best->usedRows && run->tieValue < best->tieValue)));
    if (wins) best = std::move(run), bestOrder = std::move(order);
  };
  for (auto& order : nestOrders(problem)) consider(std::move(order));
  const int32_t attempts = search.options.attempts;
  // Rounds stop at attempts, when the budget is spent, or at once when no initial order produced a
  // run, since there is no best order to mutate.
  for (int32_t round = 0; round < attempts && best && !search.spent(); ++round) {
    // Every third round (0, 3, 6, …) tries a fresh area-weighted order; the others move one of the
    // lowest copies of the best run earlier.
    if (round % 3 == 0) {
      consider(freshOrder(problem.pieces.size(), random, [&](size_t i) { return double(problem.pieces[i].area); }));
    } else {
      std::vector<std::pair<int64_t, int32_t>> placed;
      for (size_t i = 0; i < best->spots.size(); ++i)
        if (best->spots[i].placed)
          placed.push_back({best->spots[i].row + problem.orients[best->spots[i].orient].prepared.plain.h, static_cast<int32_t>(i)});
      std::vector<int32_t> order = bestOrder;
      mutate(order, std::move(placed), random);
      consider(std::move(order));
    }
    // Progress goes out every second round as (round + 1) / attempts, capped at 0.98 so that only
    // the final report says 1.
    if (round % 2 == 1) search.report(std::min(0.98, double(round + 1) / attempts), "encaixe por contorno");
  }
  if (!best) return std::nullopt;
  // The length is left at 0 here; optimiseSheet measures it with finish after compaction.
  return Result{buildNestLayout(problem, *best, items, roll), 0, best->placed, 1};
}

Result boxSearch(const std::vector<GangItem>& items, const GangRoll& roll, int32_t rounds, int32_t offset, Search& search,
                 Mulberry32& random) {
  const BoxProblem problem = makeBoxProblem(items, roll);
  BoxRun best;
  std::vector<int32_t> bestOrder;
  bool any = false;
  const auto consider = [&](std::vector<int32_t> order) {
    search.checkCancel();
    ++search.runs;
    BoxRun run = runBoxes(problem, order);
    const bool wins = !any || betterBoxRun(run, best) ||
                      (run.placed == best.placed && run.usedLength == best.usedLength && run.tieValue < best.tieValue);
    if (wins) best = std::move(run), bestOrder = std::move(order), any = true;
  };
  for (auto& order : boxOrders(problem)) consider(std::move(order));
  // Box progress counts its rounds after offset, out of attempts plus its own rounds.
  const int32_t total = search.options.attempts + rounds;
  for (int32_t round = 0; round < rounds && !search.spent(); ++round) {
    if (round % 3 == 0) {
      consider(freshOrder(problem.copies.size(), random,
                          [&](size_t i) { return double(problem.copies[i].w) * double(problem.copies[i].h); }));
    } else {
      std::vector<std::pair<int64_t, int32_t>> placed;
      for (size_t i = 0; i < best.spots.size(); ++i)
        if (best.spots[i].placed) {
          const BoxCopy& c = problem.copies[i];
          // A turned copy lies with its width vertical, so its height on the sheet is c.w.
          placed.push_back({best.spots[i].y + (best.spots[i].turned ? c.w : c.h), static_cast<int32_t>(i)});
        }
      std::vector<int32_t> order = bestOrder;
      mutate(order, std::move(placed), random);
      consider(std::move(order));
    }
    if (round % 16 == 15) search.report(std::min(0.98, double(offset + round + 1) / total), "encaixe por caixas");
  }
  return Result{buildBoxLayout(problem, best, items, roll), 0, best.placed, 1};
}

}  // namespace

Optimised optimiseSheet(const std::vector<GangItem>& items, const GangRoll& roll, const std::vector<GangArt>& arts,
                        const OptimiseOptions& options) {
  Search search{options};
  // The start time is taken before any work, so the budget covers the baselines too.
  if (options.nowMs) search.start = options.nowMs();
  search.report(0, "referências");
  search.checkCancel();
  const InkShapes shapes(arts);
  const int64_t requested = requestedCopies(items);
  // finish measures the length on ink boxes and counts placed copies from the layout itself,
  // replacing whatever the search recorded.
  const auto finish = [&](Result& r) {
    r.lengthMm = sheetLengthMm(r.layout.placements, items, roll, &shapes);
    r.placed = static_cast<int64_t>(r.layout.placements.size());
  };
  // arrangeSheet without arts gives the box-only baseline; the call with arts below gives what the
  // current method produces.
  Result conventional{arrangeSheet(items, roll, nullptr).layout, 0, 0, 0};
  finish(conventional);
  const Arrangement current = arrangeSheet(items, roll, &arts);
  Result atual{current.layout, 0, 0, 0};
  finish(atual);

  std::vector<OptimiseCandidate> candidates = {
      {"convencional", "Encaixe convencional (caixas)", conventional.lengthMm, conventional.placed, conventional.placed == requested},
      {"atual", current.report.method == "contorno" ? "Encaixe atual (contorno da tinta)" : "Encaixe atual (caixas)", atual.lengthMm,
       atual.placed, atual.placed == requested}};
  std::string chosen = "atual";
  Result best = atual;
  std::string method = current.report.method;
  // The conventional sheet replaces the current one only when strictly better; both have tie 0, so
  // on a full tie the current arrangement stays.
  if (better(conventional, atual) && conventional.placed >= atual.placed) chosen = "convencional", best = conventional, method = "caixas";

  // One generator serves both searches in turn, so changing their order or how many numbers each
  // draws changes every result for a seed.
  Mulberry32 random(options.seed);
  std::optional<OptimiseCandidate> optimised;
  const auto problem = makeContourProblem(items, roll, shapes);
  search.runs += problem ? 12 : 8;  // the baselines: two box layouts of four orders, the ink's four orders
  if (problem) {
    if (auto found = contourSearch(items, roll, *problem, search, random)) {
      // Compaction runs only on the contour winner, before finish measures its length.
      found->layout = compactAfterNesting(std::move(found->layout), items, roll, arts);
      finish(*found);
      optimised = OptimiseCandidate{"otimizado", "Encaixe otimizado (contorno da tinta)", found->lengthMm, found->placed,
                                    found->placed == requested};
      // The search result keeps its tie of 1, so it replaces a baseline only by placing more
      // copies or being strictly shorter.
      if (better(*found, best) && found->placed >= best.placed) chosen = "otimizado", best = *found, method = "contorno";
    }
  }
  // With an ink problem the box search gets half the attempts, rounded up (240 gives 120); without
  // one it gets them all.
  const int32_t boxRounds = problem ? (options.attempts + 1) / 2 : options.attempts;
  Result boxes = boxSearch(items, roll, boxRounds, problem ? options.attempts : 0, search, random);
  finish(boxes);
  const bool boxesWin = better(boxes, best) && boxes.placed >= best.placed;
  // The optimised candidate shows the contour result unless the boxes won or there was no contour
  // result.
  if (!optimised || boxesWin)
    optimised = OptimiseCandidate{"otimizado", "Encaixe otimizado (caixas)", boxes.lengthMm, boxes.placed, boxes.placed == requested};
  if (boxesWin) chosen = "otimizado", best = boxes, method = "caixas";

  // The optimised entry is overwritten with the chosen sheet's numbers, so it reports that sheet
  // even when a baseline was kept; the labels below say so.
  optimised->lengthMm = best.lengthMm, optimised->placed = best.placed, optimised->complete = best.placed == requested;
  if (chosen == "convencional") optimised->label = "Encaixe otimizado (= convencional: nada menor foi encontrado)";
  if (chosen == "atual") optimised->label = "Encaixe otimizado (= atual: nada menor foi encontrado)";
  candidates.push_back(*optimised);

  Optimised out;
  out.layout = std::move(best.layout);
  out.layout.sig = sheetSignature(items, roll);
  out.report.requested = requested;
  // comparable needs at least one requested copy and every candidate complete; with 0 requested it
  // is false.
  out.report.comparable = requested > 0 && std::all_of(candidates.begin(), candidates.end(), [](const auto& c) { return c.complete; });
  out.report.candidates = std::move(candidates);
  out.report.chosen = chosen;
  out.report.attempts = search.runs;
  out.report.timedOut = search.timedOut;
  out.report.method = method;
  if (options.nowMs) out.report.ms = options.nowMs() - search.start;
  search.report(1, "pronto");
  return out;
}

}  // namespace kp
