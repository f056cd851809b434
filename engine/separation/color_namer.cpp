/*
 * Names an ink colour from its Lab values: low chroma falls to black, white or grey by lightness;
 * otherwise the hue angle picks a band and lightness picks a name within it.
 */
#include "engine/separation/color_namer.h"

#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"
#include "engine/separation/cie_lab.h"

namespace kp {
namespace {

// atan2 in degrees, 0..360, from the engine's deterministic atan.
double hueDegrees(double b, double a) {
  double h;
  // Quadrant correction of atan: a = -1, b = 0 gives 180°, and -0.0 counts as b >= 0 too.
  if (a > 0) h = det::atan(b / a);
  else if (a < 0) h = det::atan(b / a) + (b >= 0 ? std::numbers::pi : -std::numbers::pi);
  else h = b > 0 ? std::numbers::pi / 2 : b < 0 ? -std::numbers::pi / 2 : 0;
  h = h * 180 / std::numbers::pi;
  return h < 0 ? h + 360 : h;
}

}  // namespace

std::string colorName(Rgb8 c) {
  const Lab lab = toLab(c);
  const double L = lab.L;
  if (std::sqrt(lab.a * lab.a + lab.b * lab.b) < 10) {
    if (L < 18) return "Preto";
    if (L > 90) return "Branco";
    return L < 45 ? "Cinza escuro" : "Cinza";
  }
  const double h = hueDegrees(lab.b, lab.a);
  const std::string dark = L < 35 ? " escuro" : "";
  if (h >= 345 || h < 25) return L > 65 ? "Rosa" : "Vermelho" + dark;
  // Example: pure red (255, 0, 0) sits near L 53 and hue 40°, so this band names it Vermelho.
  if (h < 50) return L > 75 ? "Rosa" : "Vermelho" + dark;
  if (h < 75) return L < 50 ? "Marrom" : "Laranja";
  if (h < 115) return L > 70 ? "Amarelo" : L < 50 ? "Verde-oliva" : "Mostarda";
  if (h < 185) return "Verde" + dark;
  if (h < 245) return L < 45 ? "Azul-petróleo" : "Azul-claro";
  if (h < 315) return L < 22 ? "Azul escuro" : "Azul";
  return L < 45 ? "Roxo" : "Magenta";
}

}  // namespace kp
