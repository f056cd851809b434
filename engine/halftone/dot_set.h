// A set of dots in centimetres of the art: parallel arrays so they cross to a worker (or to the
// interface) without copying. `rgb` holds three bytes per dot, or is empty when every dot uses the
// plan's single ink. `coverage` (the coverage each dot prints, 0..1) is kept by selective screens only.
#pragma once
#include <cstdint>
#include <vector>

namespace kp {

struct DotSet {
  std::vector<float> x, y;  // centres, cm
  std::vector<float> size;  // diameter, side or thickness, cm
  std::vector<uint8_t> rgb;
  double cellCm = 0;
  std::vector<float> coverage;

  [[nodiscard]] int64_t count() const { return static_cast<int64_t>(x.size()); }
  bool operator==(const DotSet&) const = default;
};

}  // namespace kp
