#include "engine/cutout/guided_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"

namespace kp {
namespace {

double luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Separable mean over a (2r + 1) window clipped at the grid's edges.
std::vector<double> boxBlur(const std::vector<double>& v, int32_t w, int32_t h, int32_t r) {
  std::vector<double> tmp(v.size()), out(v.size());
  for (int32_t y = 0; y < h; ++y) {
    double sum = 0;
    const double* row = v.data() + int64_t{y} * w;
    for (int32_t x = 0; x <= std::min(r, w - 1); ++x) sum += row[x];
    for (int32_t x = 0; x < w; ++x) {
      tmp[int64_t{y} * w + x] = sum / (std::min(w - 1, x + r) - std::max(0, x - r) + 1);
      if (x + r + 1 < w) sum += row[x + r + 1];
      if (x - r >= 0) sum -= row[x - r];
    }
  }
  for (int32_t x = 0; x < w; ++x) {
    double sum = 0;
    for (int32_t y = 0; y <= std::min(r, h - 1); ++y) sum += tmp[int64_t{y} * w + x];
    for (int32_t y = 0; y < h; ++y) {
      out[int64_t{y} * w + x] = sum / (std::min(h - 1, y + r) - std::max(0, y - r) + 1);
      if (y + r + 1 < h) sum += tmp[int64_t{y + r + 1} * w + x];
      if (y - r >= 0) sum -= tmp[int64_t{y - r} * w + x];
    }
  }
  return out;
}

// Bilinear sample at grid coordinates (gx, gy), clamped to the grid.
template <class V>
double bilinear(const V& grid, int32_t w, int32_t h, double gx, double gy) {
  gx = std::clamp(gx, 0.0, double(w - 1)), gy = std::clamp(gy, 0.0, double(h - 1));
  const int32_t x0 = static_cast<int32_t>(gx), y0 = static_cast<int32_t>(gy);
  const int32_t x1 = std::min(w - 1, x0 + 1), y1 = std::min(h - 1, y0 + 1);
  const double fx = gx - x0, fy = gy - y0;
  auto at = [&](int32_t x, int32_t y) { return double(grid[int64_t{y} * w + x]); };
  return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace

double strengthCurve(double strength, double x) {
  const double t = 0.5 + (strength - 50) / 100 * 0.8;
  return smoothstep(t - 0.45, t + 0.45, x);
}

std::vector<float> guidedMask(RasterView picture, const NormRect& frame, const AiOp& op) {
  const int32_t w = picture.width, h = picture.height;
  if (op.w <= 0 || op.h <= 0 || checkedMul(op.w, op.h) != static_cast<int64_t>(op.prob.size()))
    throw UserError("Máscara da IA inválida.");
  const int32_t p = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(std::max(w, h) / 1024.0)));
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
      const double mx = (frame.x + (i + 0.5) / gw * frame.w) * op.w - 0.5;
      const double my = (frame.y + (j + 0.5) / gh * frame.h) * op.h - 0.5;
      P[c] = bilinear(op.prob, op.w, op.h, mx, my) / 255;
    }
  const double F = std::max(w / frame.w, h / frame.h);
  const int32_t k = std::max<int32_t>(
      1, static_cast<int32_t>(roundHalfUp(std::max(0.006 * F, 1.5 * F / std::max(op.w, op.h)) / p)));
  constexpr double kEps = 0.0008;
  std::vector<double> II(I.size()), IP(I.size());
  for (size_t c = 0; c < I.size(); ++c) II[c] = I[c] * I[c], IP[c] = I[c] * P[c];
  const auto meanI = boxBlur(I, gw, gh, k), meanP = boxBlur(P, gw, gh, k);
  const auto corrII = boxBlur(II, gw, gh, k), corrIP = boxBlur(IP, gw, gh, k);
  std::vector<double> a(I.size()), b(I.size());
  for (size_t c = 0; c < I.size(); ++c) {
    const double var = corrII[c] - meanI[c] * meanI[c], cov = corrIP[c] - meanI[c] * meanP[c];
    a[c] = cov / (var + kEps);
    b[c] = meanP[c] - a[c] * meanI[c];
  }
  const auto meanA = boxBlur(a, gw, gh, k), meanB = boxBlur(b, gw, gh, k);
  std::vector<float> out(static_cast<size_t>(checkedMul(w, h)));
  for (int32_t y = 0; y < h; ++y) {
    const double gy = (y + 0.5) / p - 0.5;
    for (int32_t x = 0; x < w; ++x) {
      const double gx = (x + 0.5) / p - 0.5;
      const double v = bilinear(meanA, gw, gh, gx, gy) * luma(picture.pixel(x, y)) / 255 + bilinear(meanB, gw, gh, gx, gy);
      out[int64_t{y} * w + x] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
  }
  return out;
}

std::vector<uint8_t> aiAlpha(RasterView picture, const NormRect& frame, const AiOp& op, double strength) {
  const std::vector<float> g = guidedMask(picture, frame, op);
  std::vector<uint8_t> out(g.size());
  for (size_t i = 0; i < g.size(); ++i) out[i] = static_cast<uint8_t>(roundHalfUp(255 * strengthCurve(strength, g[i])));
  return out;
}

}  // namespace kp
