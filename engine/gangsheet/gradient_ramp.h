// The colours of a gradient fill: where a point falls along a linear or radial gradient, the spread
// of that position beyond 0..1 (pad, reflect, repeat), and the stop colours interpolated there.
#pragma once
#include <vector>

#include "engine/draw/path.h"
#include "engine/draw/surface.h"
#include "engine/vector/vector_document.h"

namespace kp {

class GradientRamp {
 public:
  // `opacity` multiplies every stop's own opacity.
  GradientRamp(const Gradient& gradient, double opacity);
  // The colour at a point in the gradient's own space (its units, after its transform is undone).
  [[nodiscard]] Rgba8 at(PointD p) const;

 private:
  [[nodiscard]] double position(PointD p) const;  // 0 at the start line or focus, 1 at the end or the circle
  [[nodiscard]] Rgba8 colour(double t) const;

  const Gradient& gradient_;
  struct Stop {
    double offset, r, g, b, a;
  };
  std::vector<Stop> stops_;
  double fx_ = 0, fy_ = 0;  // the focus, moved just inside the circle when it lies outside
};

}  // namespace kp
