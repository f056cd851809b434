#include "engine/gangsheet/gradient_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kp {

GradientRamp::GradientRamp(const Gradient& gradient, double opacity) : gradient_(gradient) {
  for (const GradientStop& s : gradient.stops) {
    const auto channel = [&](size_t at) { return double(std::strtol(s.color.substr(at, 2).c_str(), nullptr, 16)); };
    const bool hex = s.color.size() == 7 && s.color[0] == '#';
    stops_.push_back({s.offset, hex ? channel(1) : 0, hex ? channel(3) : 0, hex ? channel(5) : 0,
                      std::clamp(s.opacity * opacity, 0.0, 1.0) * 255});
  }
  if (stops_.empty()) stops_.push_back({0, 0, 0, 0, 0});
  const auto& c = gradient.circle;
  fx_ = c[3], fy_ = c[4];
  // A focus on or outside the circle is moved onto it, just inside, along the line from the centre.
  const double dx = fx_ - c[0], dy = fy_ - c[1], limit = 0.999 * c[2], dist = std::hypot(dx, dy);
  if (dist > limit && dist > 0) fx_ = c[0] + dx * limit / dist, fy_ = c[1] + dy * limit / dist;
}

double GradientRamp::position(PointD p) const {
  if (!gradient_.radial) {
    const auto& l = gradient_.line;
    const double vx = l[2] - l[0], vy = l[3] - l[1], len2 = vx * vx + vy * vy;
    if (!(len2 > 0)) return std::numeric_limits<double>::quiet_NaN();
    return ((p.x - l[0]) * vx + (p.y - l[1]) * vy) / len2;
  }
  const auto& c = gradient_.circle;
  if (!(c[2] > 0)) return std::numeric_limits<double>::quiet_NaN();
  // The ray from the focus through p meets the circle at focus + s (p − focus); p lies at 1/s of the way.
  const double dx = p.x - fx_, dy = p.y - fy_, ex = fx_ - c[0], ey = fy_ - c[1];
  const double a = dx * dx + dy * dy;
  if (!(a > 0)) return 0;
  const double b = 2 * (ex * dx + ey * dy), cc = ex * ex + ey * ey - c[2] * c[2];
  const double s = (-b + std::sqrt(std::max(0.0, b * b - 4 * a * cc))) / (2 * a);
  return s > 0 ? 1 / s : 0;
}

Rgba8 GradientRamp::colour(double t) const {
  if (std::isnan(t)) t = 1;  // a gradient of no length or radius is painted with its last stop
  else if (gradient_.spread == "repeat") t -= std::floor(t);
  else if (gradient_.spread == "reflect") {
    t = std::fabs(t - 2 * std::floor(t / 2));
    if (t > 1) t = 2 - t;
  }
  t = std::clamp(t, 0.0, 1.0);
  const auto next = std::upper_bound(stops_.begin(), stops_.end(), t, [](double v, const Stop& s) { return v < s.offset; });
  const Stop& hi = next == stops_.end() ? stops_.back() : *next;
  const Stop& lo = next == stops_.begin() ? stops_.front() : *(next - 1);
  const double span = hi.offset - lo.offset, k = span > 0 ? (t - lo.offset) / span : 0;
  const auto mix = [&](double a, double b) { return static_cast<uint8_t>(std::lround(std::clamp(a + (b - a) * k, 0.0, 255.0))); };
  return {mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b), mix(lo.a, hi.a)};
}

Rgba8 GradientRamp::at(PointD p) const { return colour(position(p)); }

}  // namespace kp
