/*
 * Converts sRGB bytes to CIE Lab through linear light and XYZ, and measures ΔE76; the key table is
 * built once from 64 linear levels per channel.
 */
#include "engine/separation/cie_lab.h"

#include <cmath>
#include <vector>

#include "engine/core/det_math.h"

namespace kp {
namespace {

double labF(double t) {
  constexpr double eps = 216.0 / 24389;
  // Below (6/29)³, the CIE linear segment replaces the cube root.
  return t > eps ? det::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
}

Lab labFromLinear(double r, double g, double b) {
  // With X and Z divided by the white point, linear white (1, 1, 1) comes out at L 100, a 0, b 0
  // to within rounding.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = labF(x), fy = labF(y), fz = labF(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace

Lab toLab(double r, double g, double b) {
  return labFromLinear(srgbToLinear(r / 255), srgbToLinear(g / 255), srgbToLinear(b / 255));
}

Lab toLab(Rgb8 c) { return toLab(c.r, c.g, c.b); }

// The squared form serves comparisons, where taking the root changes no order.
double deltaE2(const Lab& p, const Lab& q) {
  const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
  return dL * dL + da * da + db * db;
}

double deltaE(const Lab& p, const Lab& q) { return std::sqrt(deltaE2(p, q)); }

std::span<const std::array<float, 3>> labOfKey6() {
  static const std::vector<std::array<float, 3>> table = [] {
    double lin[64];
    for (int32_t v = 0; v < 64; ++v) lin[v] = srgbToLinear((v * 4 + 2) / 255.0);
    std::vector<std::array<float, 3>> t(kKey6Count);
    for (int32_t key = 0; key < kKey6Count; ++key) {
      // Unpacked as key6 packs it: red in the top six bits, blue in the low six.
      const Lab l = labFromLinear(lin[key >> 12], lin[(key >> 6) & 63], lin[key & 63]);
      t[key] = {static_cast<float>(l.L), static_cast<float>(l.a), static_cast<float>(l.b)};
    }
    return t;
  }();
  return table;
}

}  // namespace kp
