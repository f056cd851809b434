/*
 * Helpers that turn the recipe's relative values into pixel terms.
 */
#include "engine/cutout/cut_recipe.h"

#include <algorithm>
#include <cmath>

namespace kp {

double scaleUnit(int32_t w, int32_t h, const NormRect& frame) {
  // Example: a 500-px-wide crop showing half the width gives 500 / 0.5 / 1000 = 1.
  return std::max(w / frame.w, h / frame.h) / 1000;
}

int32_t colourCell(int32_t w, int32_t h) {
  // Example: a 3000-px side gives round(2.93) = 3.
  return std::max<int32_t>(1, static_cast<int32_t>(std::floor(std::max(w, h) / 1024.0 + 0.5)));
}

double smoothstep(double a, double b, double x) {
  if (b <= a) return x < a ? 0 : 1;
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace kp
