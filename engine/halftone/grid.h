// The screen grid shared by the dot modes: pitch r = 2.54 / lpi cm at angleDeg, centred on the art,
// rows outer and columns inner; cells whose centre lies more than r/2 outside the art are skipped.
// Only the columns that can fall inside are visited, so a long thin art does not walk the whole
// square of its diagonal.
#pragma once
#include <cstdint>
#include <string>

namespace kp {

struct ScreenGrid {
  double widthCm = 0, heightCm = 0;
  double pitchCm = 0;  // r
  double cosA = 1, sinA = 0;
  int64_t n = 0;  // rows and columns run from −n to n

  [[nodiscard]] double centreX(int64_t j, int64_t z) const { return widthCm / 2 + (j * cosA - z * sinA) * pitchCm; }
  [[nodiscard]] double centreY(int64_t j, int64_t z) const { return heightCm / 2 + (j * sinA + z * cosA) * pitchCm; }
  [[nodiscard]] bool inside(double x, double y) const {
    const double h = pitchCm / 2;
    return !(x < -h || y < -h || x > widthCm + h || y > heightCm + h);
  }
  // Upper bound of the cells visited (for budgets, before any work).
  [[nodiscard]] int64_t estimatedCells() const;

  // Calls f(j, z, x, y) for every cell kept, in grid order.
  template <class F>
  void forEachCell(F&& f) const {
    for (int64_t z = -n; z <= n; ++z) {
      int64_t jLo = -n, jHi = n;
      columnRange(z, jLo, jHi);
      for (int64_t j = jLo; j <= jHi; ++j) {
        const double x = centreX(j, z), y = centreY(j, z);
        if (inside(x, y)) f(j, z, x, y);
      }
    }
  }

 private:
  void columnRange(int64_t z, int64_t& lo, int64_t& hi) const;
};

[[nodiscard]] ScreenGrid makeScreenGrid(double widthCm, double heightCm, double lpi, double angleDeg);

}  // namespace kp
