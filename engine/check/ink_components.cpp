/*
 * Labels the 4-connected ink components of a mask. Each row is cut into runs of consecutive ink
 * pixels, runs that share a column with a run of the row above are merged with a union-find over
 * run indices, and the roots are then numbered. labelRuns builds the RunLabels that both entry
 * points use: areasOf sums run widths per component, labelInk returns only those areas, and
 * countSpecks walks the runs once more, row by row, to mark speck pixels in the cell table. Memory
 * is one Run and one parent entry per run, plus one rowStart entry per row.
 */
#include "engine/check/ink_components.h"

#include <algorithm>

namespace kp {

namespace {

struct Run {
  int32_t x0, x1;  // [x0, x1) of one row
};

// Runs of every row (rowStart[y] .. rowStart[y + 1]) and the component index of each run.
struct RunLabels {
  std::vector<Run> runs;
  // Index of each row's first run; after labelling it holds height + 1 entries, the last being the
  // total run count.
  std::vector<int64_t> rowStart;
  // Component number of each run, parallel to runs.
  std::vector<int32_t> component;
  int32_t componentCount = 0;
};

// Walks up to the root in a loop rather than by recursion, pointing each visited entry at its
// grandparent so later lookups follow shorter chains.
int32_t findRoot(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];  // path halving
    i = parent[i];
  }
  return i;
}

// Row y's runs are appended left to right, each starting as its own parent. Only then are they
// merged with row y − 1, whose runs end where row y's begin.
RunLabels labelRuns(const InkMask& mask) {
  RunLabels out;
  out.rowStart.reserve(static_cast<size_t>(mask.height) + 1);
  std::vector<int32_t> parent;
  for (int32_t y = 0; y < mask.height; ++y) {
    out.rowStart.push_back(static_cast<int64_t>(out.runs.size()));
    const uint8_t* row = mask.ink.data() + int64_t{y} * mask.width;
    for (int32_t x = 0; x < mask.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int32_t x0 = x;
      while (x < mask.width && row[x]) ++x;
      const auto id = static_cast<int32_t>(out.runs.size());
      out.runs.push_back({x0, x});
      parent.push_back(id);
    }
    if (y == 0) continue;
    // Join runs of this row with the runs of the row above that share a column.
    int64_t a = out.rowStart[y - 1], b = out.rowStart[y];
    const int64_t aEnd = out.rowStart[y], bEnd = static_cast<int64_t>(out.runs.size());
    // Two-pointer sweep over two sorted, disjoint run lists, so each pair of rows costs time
    // linear in their run counts.
    while (a < aEnd && b < bEnd) {
      const Run& ra = out.runs[a];
      const Run& rb = out.runs[b];
      // Half-open intervals overlap only when each starts before the other ends. Runs [0,3) and
      // [3,5) share no column, so pixels touching only at a corner stay apart.
      if (ra.x0 < rb.x1 && rb.x0 < ra.x1) {
        const int32_t pa = findRoot(parent, static_cast<int32_t>(a)), pb = findRoot(parent, static_cast<int32_t>(b));
        // The larger root is always hung under the smaller, so every root stays the smallest run
        // index of its component.
        if (pa != pb) parent[std::max(pa, pb)] = std::min(pa, pb);
      }
      // The run that ends first cannot reach any later run of the other row. On equal ends b
      // advances, and the next b starts at or after that end.
      if (ra.x1 < rb.x1) ++a; else ++b;
    }
  }
  // Closing entry, so row y's runs are rowStart[y] .. rowStart[y + 1] for every row, including the
  // last.
  out.rowStart.push_back(static_cast<int64_t>(out.runs.size()));

  // Roots are the smallest run of their component, so numbering roots in run order numbers the
  // components in order of their first run.
  out.component.resize(out.runs.size());
  for (size_t i = 0; i < out.runs.size(); ++i) {
    const int32_t root = findRoot(parent, static_cast<int32_t>(i));
    // A root is never larger than its run index, so component[root] is already set when run i is
    // not a root. Example: runs 0 and 2 joined and run 1 alone give 0, 1, 0.
    out.component[i] = root == static_cast<int32_t>(i) ? out.componentCount++ : out.component[root];
  }
  return out;
}

std::vector<int64_t> areasOf(const RunLabels& labels) {
  std::vector<int64_t> areas(static_cast<size_t>(labels.componentCount), 0);
  for (size_t i = 0; i < labels.runs.size(); ++i) areas[labels.component[i]] += labels.runs[i].x1 - labels.runs[i].x0;
  return areas;
}

}  // namespace

InkComponents labelInk(const InkMask& mask) { return {areasOf(labelRuns(mask))}; }

SpeckCount countSpecks(const InkMask& mask, int64_t speckLimitPx, const CellGrid& grid, CellTable& cells) {
  const RunLabels labels = labelRuns(mask);
  const std::vector<int64_t> areas = areasOf(labels);
  const int64_t largest = areas.empty() ? 0 : *std::max_element(areas.begin(), areas.end());
  std::vector<uint8_t> isSpeck(areas.size());
  SpeckCount n{static_cast<int64_t>(areas.size()), 0};
  for (size_t c = 0; c < areas.size(); ++c) {
    // A component is a speck only when it is small in pixels and also under 1 % of the largest
    // component. A lone 9 px dot is never a speck when it is itself the largest, since 900 < 9 is
    // false.
    isSpeck[c] = areas[c] <= speckLimitPx && areas[c] * 100 < largest;
    n.specks += isSpeck[c];
  }
  // More than 40 components, with specks × 10 > components × 9, is treated as a dot pattern: the
  // count is zeroed and no cell is marked.
  if (n.components > 40 && n.specks * 10 > n.components * 9) n.specks = 0;
  if (n.specks == 0) return n;
  for (int32_t y = 0; y < mask.height; ++y)
    for (int64_t i = labels.rowStart[y]; i < labels.rowStart[y + 1]; ++i)
      if (isSpeck[labels.component[i]]) addSpan(cells, grid, y, labels.runs[i].x0, labels.runs[i].x1, &CellCounts::speck);
  return n;
}

}  // namespace kp
