// Where a long sheet is cut into parts for a RIP that limits the file length: cuts fall only between
// pieces (halfway between the lowest ink of a part and the top of the next ink), so no piece is ever
// cut; a piece taller than the limit gets a part of its own.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/gangsheet/ink_shape.h"

namespace kp {

struct KeyedBox {
  std::string key;
  RectMm box;  // millimetres from the file's top-left
};

struct SheetStrip {
  double y0 = 0, y1 = 0;
  std::vector<std::string> keys;
  bool operator==(const SheetStrip&) const = default;
};

[[nodiscard]] std::vector<SheetStrip> splitSheet(std::vector<KeyedBox> boxes, double fileLengthMm, std::optional<double> splitMm);

}  // namespace kp
