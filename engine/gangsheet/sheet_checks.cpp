/*
 * Measures and audits a placed sheet. sheetLengthMm and checkSheet judge each placement by its ink
 * box when InkShapes are given, and by its own rectangle otherwise. checkSheet reports pieces
 * outside the usable width or length, then tests pairs in order of their tops: first by boxes and
 * then, where the boxes are too close and a mask exists, by ink. Last, it compares placed copies
 * with each item's quantity. artWarnings reports an art's resolution and background, and
 * sheetStats derives areas, occupancy, savings and film cost from the same length.
 */
#include "engine/gangsheet/sheet_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "engine/core/number_text.h"
#include "engine/gangsheet/ink_pair.h"

namespace kp {
namespace {

// A position within 0.005 mm of a limit passes, so rounding in mm values raises no problem.
constexpr double kTol = 0.005;

std::string num(double v) { return formatBrNumber(v, 0, 2); }
std::string quoted(const std::string& name) { return "“" + name + "”"; }

// With shapes, the result is the placement's ink bounds; with none, the placement's own rectangle.
RectMm boxOf(const Placement& p, const std::vector<GangItem>& items, const InkShapes* shapes) {
  return shapes ? shapes->inkBox(p, findItem(items, p.itemId)) : RectMm{p.xMm, p.yMm, p.wMm, p.hMm};
}

// Example with 3 × 3 mm gaps: a {0, 0, 10, 10} and b {12, 0, 10, 10} give ix = −2, so no overlap.
// sepX = 2 is below 2.995 and sepY = −10, so the pair is close. Enough separation on either axis
// alone makes the pair ok.
PairVerdict boxPair(const RectMm& a, const RectMm& b, double gx, double gy) {
  const double ix = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const double iy = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  if (ix > kTol && iy > kTol) return PairVerdict::overlap;
  const double sepX = std::max(b.x - a.right(), a.x - b.right()), sepY = std::max(b.y - a.bottom(), a.y - b.bottom());
  return sepX >= gx - kTol || sepY >= gy - kTol ? PairVerdict::ok : PairVerdict::close;
}

SheetProblem problem(const char* level, const char* code, std::string message, std::vector<std::string> keys = {},
                     std::string itemId = "") {
  return {level, code, std::move(message), std::move(keys), std::move(itemId)};
}

}  // namespace

double sheetLengthMm(const std::vector<Placement>& placements, const std::vector<GangItem>& items, const GangRoll& roll,
                     const InkShapes* shapes) {
  // An empty sheet has length 0. Otherwise the length starts at the top margin, so a sheet is
  // never shorter than both margins together.
  if (placements.empty()) return 0;
  double bottom = roll.marginTopMm;
  for (const Placement& p : placements) bottom = std::max(bottom, boxOf(p, items, shapes).bottom());
  return bottom + roll.marginBottomMm;
}

std::vector<SheetProblem> checkSheet(const std::vector<Placement>& placements, const std::vector<GangItem>& items,
                                     const GangRoll& roll, const InkShapes* shapes) {
  std::vector<SheetProblem> out;
  std::vector<RectMm> boxes;
  for (const Placement& p : placements) boxes.push_back(boxOf(p, items, shapes));
  std::vector<std::string> wide, longKeys;
  const double right = roll.mediaWidthMm - roll.marginRightMm;
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Width is judged on the ink box, against the left margin and against the media width minus
    // the right margin.
    if (boxes[i].x < roll.marginLeftMm - kTol || boxes[i].right() > right + kTol) wide.push_back(placements[i].key);
    // The top margin always applies; the bottom limit only applies when a maximum length is set.
    if (boxes[i].y < roll.marginTopMm - kTol ||
        (roll.maxLengthMm && boxes[i].bottom() > *roll.maxLengthMm - roll.marginBottomMm + kTol))
      longKeys.push_back(placements[i].key);
  }
  if (!wide.empty())
    out.push_back(problem("error", "width",
                          num(double(wide.size())) + " peça(s) fora da largura útil (" + num(usableWidthMm(roll) / 10) +
                              " cm entre as margens).",
                          wide));
  if (!longKeys.empty())
    out.push_back(problem("error", "length",
                          roll.maxLengthMm ? num(double(longKeys.size())) + " peça(s) fora do comprimento máximo (" +
                                                 num(*roll.maxLengthMm / 10) + " cm)."
                                           : num(double(longKeys.size())) + " peça(s) invadindo a margem inicial.",
                          longKeys));
  // Pairs, in order of their tops, only while the next one can still be within reach.
  std::vector<size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting by top lets the inner loop stop at the first box that is out of reach, since every
  // later box starts lower still.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].y < boxes[b].y; });
  std::set<std::string> overlapping, close;
  // The ink shape of a placement whose size matches its item (null otherwise: judged on its box).
  std::map<std::pair<std::string, int32_t>, InkShape> shapeCache;
  const auto shapeOf = [&](const Placement& p) -> const InkShape* {
    const GangItem* item = shapes ? findItem(items, p.itemId) : nullptr;
    if (!item) return nullptr;
    auto [it, fresh] = shapeCache.try_emplace({p.itemId, p.rot});
    if (fresh) it->second = shapes->shape(*item, p.rot);
    const InkShape& s = it->second;
    // Shapes are computed once per item id and rotation. A placement whose size differs from its
    // shape's box by more than 0.01 mm gets null, so its pairs keep the box verdict.
    return std::fabs(s.boxW - p.wMm) <= 0.01 && std::fabs(s.boxH - p.hMm) <= 0.01 ? &s : nullptr;
  };
  for (size_t oi = 0; oi < order.size(); ++oi) {
    const size_t i = order[oi];
    for (size_t oj = oi + 1; oj < order.size(); ++oj) {
      const size_t j = order[oj];
      // j starts more than gapY + 1 mm below i's bottom, so neither j nor any later box can
      // overlap i or be close to it.
      if (boxes[j].y > boxes[i].bottom() + roll.gapYMm + 1) break;
      PairVerdict v = boxPair(boxes[i], boxes[j], roll.gapXMm, roll.gapYMm);
      // Only pairs the boxes flag are refined; a box verdict of ok is final.
      if (v != PairVerdict::ok) {
        const InkShape* si = shapeOf(placements[i]);
        const InkShape* sj = shapeOf(placements[j]);
        // Ink is consulted only when both shapes exist and at least one is masked. The ink test
        // can then clear the box verdict or confirm it.
        if (si && sj && (si->masked || sj->masked))
          v = inkPairTest({si, placements[i].xMm, placements[i].yMm}, {sj, placements[j].xMm, placements[j].yMm}, roll.gapXMm,
                          roll.gapYMm);
      }
      // Both keys of a flagged pair are recorded; the set counts each piece once, however many
      // pairs it is in.
      if (v == PairVerdict::overlap) overlapping.insert(placements[i].key), overlapping.insert(placements[j].key);
      if (v == PairVerdict::close) close.insert(placements[i].key), close.insert(placements[j].key);
    }
  }
  if (!overlapping.empty())
    out.push_back(problem("error", "overlap", num(double(overlapping.size())) + " peças se sobrepõem.",
                          {overlapping.begin(), overlapping.end()}));
  if (!close.empty())
    out.push_back(problem("warning", "spacing",
                          num(double(close.size())) + " peças com espaçamento menor que o configurado (" + num(roll.gapXMm) +
                              " × " + num(roll.gapYMm) + " mm).",
                          {close.begin(), close.end()}));
  std::map<std::string, int64_t> counts;
  for (const Placement& p : placements) ++counts[p.itemId];
  for (const GangItem& item : items) {
    // Items with an invalid reason are counted neither as missing nor as extra.
    if (!invalidReason(item).empty()) continue;
    // counts[item.id] yields 0 for an item with no placements, so all its copies are reported
    // missing.
    const int64_t placed = counts[item.id], qty = static_cast<int64_t>(item.qty);
    if (placed < qty)
      out.push_back(problem("error", "missing",
                            quoted(item.name) + ": " + num(double(qty - placed)) + " de " + num(double(qty)) +
                                " cópia(s) fora da folha.",
                            {}, item.id));
    if (placed > qty)
      out.push_back(problem("error", "extra", quoted(item.name) + ": " + num(double(placed - qty)) + " cópia(s) a mais que a quantidade.",
                            {}, item.id));
  }
  return out;
}

std::vector<SheetProblem> artWarnings(const GangArt& art, const GangItem& item, int32_t outputDpi) {
  std::vector<SheetProblem> out;
  const std::string name = quoted(item.name);
  // Without an alpha box nothing would print, so that is the only problem reported.
  if (!art.alphaBox) {
    out.push_back(problem("error", "empty", name + " é totalmente transparente: nada seria impresso.", {}, item.id));
    return out;
  }
  // The resolution and background checks apply only to raster arts of valid items.
  if (art.kind != ArtKind::raster || !invalidReason(item).empty()) return out;
  const double dpi = effectiveDpi(item, art);
  const std::string dpiText = num(std::round(dpi));
  // Below 100 DPI a strong warning, from 100 up to 150 a milder one, from 150 none.
  if (dpi < 100)
    out.push_back(problem("warning", "lowres",
                          name + ": " + dpiText + " DPI efetivos — deve sair pixelada nesse tamanho. Diminua o tamanho ou use um arquivo maior.",
                          {}, item.id));
  else if (dpi < 150)
    out.push_back(problem("warning", "lowres", name + ": " + dpiText + " DPI efetivos — pode perder nitidez.", {}, item.id));
  // The 0.5 margin absorbs rounding: 299.6 DPI against a 300 DPI output is not reported, while
  // 299.4 is.
  if (dpi + 0.5 < outputDpi)
    out.push_back(problem("info", "upscaled",
                          name + " é ampliada: o arquivo sai a " + num(outputDpi) + " DPI, mas o detalhe real é de " + dpiText +
                              " DPI (mudar o DPI não cria resolução).",
                          {}, item.id));
  if (art.solidBg)
    out.push_back(problem("warning", "solid-bg",
                          name + " tem fundo sólido: o retângulo inteiro vai ser impresso. Remova o fundo antes, se não for intencional.",
                          {}, item.id));
  else if (!art.hasAlpha)
    out.push_back(problem("info", "no-alpha", name + " não tem transparência (imagem retangular).", {}, item.id));
  return out;
}

SheetStats sheetStats(const std::vector<Placement>& placements, const std::vector<GangItem>& items, const InkShapes& shapes,
                      const GangRoll& roll, std::optional<double> baselineLengthMm) {
  SheetStats s;
  s.requested = requestedCopies(items);
  s.placed = static_cast<int64_t>(placements.size());
  s.mediaWidthMm = roll.mediaWidthMm, s.usableWidthMm = usableWidthMm(roll);
  s.lengthMm = sheetLengthMm(placements, items, roll, &shapes);
  s.mediaAreaMm2 = s.mediaWidthMm * s.lengthMm;
  // The usable area takes both margins off the length, and the side margins through usableWidthMm;
  // it never goes below 0.
  s.usableAreaMm2 = s.usableWidthMm * std::max(0.0, s.lengthMm - roll.marginTopMm - roll.marginBottomMm);
  for (const Placement& p : placements) {
    const GangItem* item = findItem(items, p.itemId);
    const RectMm ink = shapes.inkBox(p, item);
    const GangArt* art = item ? findArt(shapes.arts(), item->artId) : nullptr;
    s.boxesAreaMm2 += ink.w * ink.h;
    // The visible area weights each ink box by its art's coverage, or counts the box whole when no
    // art is found.
    s.visibleAreaMm2 += ink.w * ink.h * (art ? art->coverage : 1.0);
  }
  s.occupancyPct = s.usableAreaMm2 > 0 ? s.boxesAreaMm2 / s.usableAreaMm2 * 100 : 0;
  s.emptyAreaMm2 = std::max(0.0, s.usableAreaMm2 - s.boxesAreaMm2);
  s.realOccupancyPct = s.usableAreaMm2 > 0 ? s.visibleAreaMm2 / s.usableAreaMm2 * 100 : 0;
  // Savings need a baseline and a non-empty sheet. Otherwise savedLengthMm keeps its default, and
  // savedMediaAreaMm2 follows it.
  if (baselineLengthMm && s.lengthMm > 0) {
    s.savedLengthMm = std::max(0.0, *baselineLengthMm - s.lengthMm);
    s.savedPct = *baselineLengthMm > 0 ? s.savedLengthMm / *baselineLengthMm * 100 : 0;
  }
  s.savedMediaAreaMm2 = s.savedLengthMm * roll.mediaWidthMm;
  if (roll.pricePerMeter && *roll.pricePerMeter >= 0) {
    // Prices are per metre and lengths in mm: 1500 mm at 20 per metre costs 1.5 × 20 = 30.
    s.savedCost = s.savedLengthMm / 1000 * *roll.pricePerMeter;
    s.filmCost = s.lengthMm / 1000 * *roll.pricePerMeter;
  }
  return s;
}

}  // namespace kp
