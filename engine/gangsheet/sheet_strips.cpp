/*
 * Boxes are ordered by top edge and handed out to strips in that order. Each strip ends halfway
 * between its lowest box bottom and the next box's top, and the last strip always ends at the file
 * length.
 */
#include "engine/gangsheet/sheet_strips.h"

#include <algorithm>

namespace kp {

std::vector<SheetStrip> splitSheet(std::vector<KeyedBox> boxes, double fileLengthMm, std::optional<double> splitMm) {
  constexpr double kTol = 0.005;
  std::stable_sort(boxes.begin(), boxes.end(), [](const KeyedBox& a, const KeyedBox& b) { return a.box.y < b.box.y; });
  if (!splitMm || fileLengthMm <= *splitMm) {
    SheetStrip all{0, fileLengthMm, {}};
    for (const KeyedBox& b : boxes) all.keys.push_back(b.key);
    return {all};
  }
  std::vector<SheetStrip> strips;
  double start = 0;
  size_t next = 0;
  while (next < boxes.size()) {
    SheetStrip strip{start, 0, {}};
    const double limit = start + *splitMm;
    double lowest = -1e300;
    const auto take = [&] {
      lowest = std::max(lowest, boxes[next].box.bottom());
      strip.keys.push_back(boxes[next++].key);
    };
    take();  // the first box always goes, even when taller than the limit
    while (next < boxes.size() && boxes[next].box.bottom() <= limit + kTol && lowest <= limit + kTol) take();
    while (next < boxes.size() && boxes[next].box.y < lowest - kTol) take();
    strip.y1 = next < boxes.size() ? (lowest + boxes[next].box.y) / 2 : fileLengthMm;
    start = strip.y1;
    strips.push_back(std::move(strip));
  }
  // Without boxes there is one strip covering the whole file.
  if (strips.empty()) strips.push_back({0, fileLengthMm, {}});
  strips.back().y1 = fileLengthMm;
  return strips;
}

}  // namespace kp
