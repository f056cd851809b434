/*
 * Turns an AI operation's coarse probability mask into a byte alpha per picture pixel.
 * guidedValues averages the picture's luma over p × p cells and samples the mask at each cell
 * centre. It then fits a guided filter on that grid (box means of radius k, coefficients a and b,
 * then their means) and evaluates a × luma + b per pixel from the bilinearly sampled means.
 * keepsModelEdge picks the radius, and aiAlpha bends each value with strengthCurve and rounds it.
 */
#include "engine/cutout/guided_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/cutout/grid_blur.h"

namespace kp {
namespace {

double luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

constexpr double kCleanDoubt = 0.05;

}  // namespace

bool keepsModelEdge(const AiOp& op) {
  if (op.face) return false;
  int64_t foreground = 0, half = 0;
  // Foreground is p ≥ 128; half-certain is 65..190.
  for (const uint8_t v : op.prob) foreground += v >= 128, half += v > 64 && v < 191;
  // The max with 1 keeps an empty mask (no foreground, no half-certain pixels) counted as clean.
  return half < kCleanDoubt * std::max<int64_t>(1, foreground);
}

double strengthCurve(double strength, double x) {
  // Strength 50 gives t = 0.5, a ramp from 0.05 to 0.95. Strength 100 gives t = 0.9, so x = 0.45
  // maps to 0 and x = 0.9 maps to 0.5.
  const double t = 0.5 + (strength - 50) / 100 * 0.8;
  return smoothstep(t - 0.45, t + 0.45, x);
}

namespace {

// The guided mask's value at each pixel, handed to `put(index, value)` row by row (no float mask is
// held: an export's alpha is made directly).
template <class Put>
void guidedValues(RasterView picture, const NormRect& frame, const AiOp& op, Put&& put) {
  const int32_t w = picture.width, h = picture.height;
  if (op.w <= 0 || op.h <= 0 || checkedMul(op.w, op.h) != static_cast<int64_t>(op.prob.size()))
    throw UserError("Máscara da IA inválida.");
  // The cell side keeps the grid near 1024 cells on the longer side: a 4000-px picture gives p = 4
  // and 1000 cells.
  const int32_t p = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(std::max(w, h) / 1024.0)));
  // Rounded up, so the last row and column of cells can be partial; the per-cell counts make their
  // means right.
  const int32_t gw = (w + p - 1) / p, gh = (h + p - 1) / p;
  const int64_t cells = int64_t{gw} * gh;
  std::vector<double> I(static_cast<size_t>(cells), 0), P(static_cast<size_t>(cells));
  std::vector<int32_t> count(static_cast<size_t>(cells), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t c = int64_t{y / p} * gw + x / p;
      I[c] += luma(picture.pixel(x, y)) / 255, ++count[c];
    }
  for (int32_t j = 0; j < gh; ++j)
    for (int32_t i = 0; i < gw; ++i) {
      const int64_t c = int64_t{j} * gw + i;
      I[c] /= count[c];
      // The cell centre, as a fraction of the picture, is placed inside `frame` in the mask's
      // normalized space, then turned into mask pixel coordinates with pixel centres at .5.
      const double mx = (frame.x + (i + 0.5) / gw * frame.w) * op.w - 0.5;
      const double my = (frame.y + (j + 0.5) / gh * frame.h) * op.h - 0.5;
      P[c] = bilinearGrid(op.prob, op.w, op.h, mx, my) / 255;
    }
  // The radius: 0.6 % of the image and at least a mask pixel and a half; for a clean mask, one mask
  // pixel (the edge moves onto the picture's edge within the model's own step, no further).
  const double F = std::max(w / frame.w, h / frame.h), maskPixel = F / std::max(op.w, op.h);
  // In that example, a mask that is not clean gets max(12, 9.4) = 12 px, while a clean one gets
  // 6.25 px.
  const double radius = keepsModelEdge(op) ? maskPixel : std::max(0.006 * F, 1.5 * maskPixel);
  const int32_t k = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(radius / p)));
  // Where the luma hardly varies, var is near 0, so a goes to about 0 and b to the mean mask
  // value: the output there is the blurred mask.
  constexpr double kEps = 0.0008;
  std::vector<double> II(I.size()), IP(I.size());
  for (size_t c = 0; c < I.size(); ++c) II[c] = I[c] * I[c], IP[c] = I[c] * P[c];
  const auto meanI = boxBlurGrid(I, gw, gh, k), meanP = boxBlurGrid(P, gw, gh, k);
  const auto corrII = boxBlurGrid(II, gw, gh, k), corrIP = boxBlurGrid(IP, gw, gh, k);
  std::vector<double> a(I.size()), b(I.size());
  for (size_t c = 0; c < I.size(); ++c) {
    const double var = corrII[c] - meanI[c] * meanI[c], cov = corrIP[c] - meanI[c] * meanP[c];
    a[c] = cov / (var + kEps);
    b[c] = meanP[c] - a[c] * meanI[c];
  }
  // The coefficients are averaged over the same window before use, as the guided filter requires.
  const auto meanA = boxBlurGrid(a, gw, gh, k), meanB = boxBlurGrid(b, gw, gh, k);
  for (int32_t y = 0; y < h; ++y) {
    // The pixel centre in cell coordinates, so sampling follows each cell's centre.
    const double gy = (y + 0.5) / p - 0.5;
    for (int32_t x = 0; x < w; ++x) {
      const double gx = (x + 0.5) / p - 0.5;
      const double v = bilinearGrid(meanA, gw, gh, gx, gy) * luma(picture.pixel(x, y)) / 255 + bilinearGrid(meanB, gw, gh, gx, gy);
      put(int64_t{y} * w + x, static_cast<float>(std::clamp(v, 0.0, 1.0)));
    }
  }
}

}  // namespace

std::vector<uint8_t> aiAlpha(RasterView picture, const NormRect& frame, const AiOp& op, double strength) {
  std::vector<uint8_t> out(static_cast<size_t>(checkedMul(picture.width, picture.height)));
  // Each value is clamped to 0..1 before the curve, and the curve's result is scaled to 0..255 and
  // rounded half up.
  guidedValues(picture, frame, op, [&](int64_t i, float v) { out[i] = static_cast<uint8_t>(roundHalfUp(255 * strengthCurve(strength, v))); });
  return out;
}

}  // namespace kp
