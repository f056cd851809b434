/*
 * Builds one dot per screen-grid cell from the sampled art, first refusing grids whose estimated
 * cell count exceeds the budget. Each visible cell's luminance can be sharpened against a blur at
 * three times the pitch. It then goes through tone, dot-side, dot-gain, coverage and alpha steps
 * to a dot size, and cells at or below the smallest size get no dot.
 */
#include "engine/halftone/dot_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/halftone/dot_size.h"
#include "engine/halftone/grid.h"
#include "engine/halftone/sampler.h"

namespace kp {
namespace {

std::string groupThousands(int64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Puts a dot before every group of three digits counted from the right: 16000000 becomes
    // "16.000.000".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

double luminance(const Sample& s) { return (0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b) / 255; }

// Moves channel c away from grey level y by factor s, then clamps and rounds: y 100, c 150 and s
// 1.5 give 175.
uint8_t saturate(double y, double c, double s) {
  return static_cast<uint8_t>(std::floor(std::clamp(y + (c - y) * s, 0.0, 255.0) + 0.5));
}

}  // namespace

void checkDotBudget(double widthCm, double heightCm, double lpi, const DotLimits& limits) {
  // The estimate uses angle 0, whatever angle the screen itself will use.
  const int64_t cells = makeScreenGrid(widthCm, heightCm, lpi, 0).estimatedCells();
  if (cells > limits.maxDots)
    throw UserError("A retícula teria cerca de " + groupThousands(cells) + " pontos, acima do limite de " +
                    groupThousands(limits.maxDots) + ". Reduza a largura da arte ou a linhatura (LPI).");
}

DotSet buildDotScreen(const HalftoneSource& source, const DotScreenParams& p, const DotLimits& limits) {
  checkDotBudget(p.widthCm, p.heightCm, p.lpi, limits);
  const ScreenGrid grid = makeScreenGrid(p.widthCm, p.heightCm, p.lpi, p.angleDeg);
  const PyramidSampler sampler{source.levels, p.widthCm, p.heightCm};
  const double r = grid.pitchCm;
  const PyramidSampler::Levels at = sampler.levelsFor(r), blurAt = sampler.levelsFor(3 * r);
  const double minDot = p.minDotMm / 10;
  DotSet dots;
  dots.cellCm = r;
  grid.forEachCell([&](int64_t, int64_t, double x, double y) {
    const Sample s = sampler.sample(x, y, at);
    if (s.a <= 0) return;
    double lum = luminance(s);
    if (p.detail > 0) {
      const double blurred = luminance(sampler.sample(x, y, blurAt));
      // This is an unsharp mask: lum 0.6 against a blurred 0.5 with detail 1 becomes 0.76.
      lum = std::clamp(lum + p.detail * 1.6 * (lum - blurred), 0.0, 1.0);
    }
    const double v = dotSide(applyToneCurve(lum, p.tone), p.bigDots);
    // A cell at half alpha gets half the coverage.
    const double q = compensateDotGain(v, p.dotGain) * p.maxCoverage * s.a / 255;
    const double size = applyMinimumDot(dotSizeForCoverage(q, r, p.shape), minDot);
    if (size <= kSmallestDotCm) return;
    dots.x.push_back(static_cast<float>(x));
    dots.y.push_back(static_cast<float>(y));
    dots.size.push_back(static_cast<float>(size));
    // Colours are kept only when there is no single ink. They use Rec. 601 luma weights, unlike
    // the Rec. 709 luminance that sizes the dot.
    if (!p.inkColor) {
      const double yp = 0.299 * s.r + 0.587 * s.g + 0.114 * s.b;
      dots.rgb.push_back(saturate(yp, s.r, p.saturation));
      dots.rgb.push_back(saturate(yp, s.g, p.saturation));
      dots.rgb.push_back(saturate(yp, s.b, p.saturation));
    }
  });
  return dots;
}

}  // namespace kp
