/*
 * Copies the picture, then optionally smooths its colours and stretches its contrast, in that
 * order. denoiseInto reads only the untouched source and writes the RGB of the copy, so pixels it
 * has already smoothed never feed the pixels after them. stretchContrastInPlace then works on the
 * smoothed copy. Both steps skip pixels below kSeenAlpha, and alpha bytes are only ever copied.
 */
#include "engine/cutout/enhance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/det_math.h"
#include "engine/cutout/oklab_distance.h"

namespace kp {
namespace {

// Rounds half up and clamps: 254.6 gives 255, -3 gives 0.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp<double>(std::floor(v + 0.5), 0, 255)); }

void denoiseInto(RasterView src, Raster& out, double d) {
  // The range sigma grows with the strength: d = 50 gives sigmaR = 18. The cutoff is the squared
  // RGB distance where the range weight drops to 1e-7, here about 10445. It is capped at 195075,
  // the largest squared distance three channels can have.
  const double sigmaR = 4 + 0.28 * d;
  const int64_t cutoff = std::min<int64_t>(765 * 255, static_cast<int64_t>(std::ceil(-det::log(1e-7) * 2 * sigmaR * sigmaR)));
  std::vector<double> range(static_cast<size_t>(cutoff + 1));
  // The table is indexed by squared RGB distance, so each neighbour's range weight is a lookup,
  // not an exp call.
  for (int64_t q = 0; q <= cutoff; ++q) range[q] = det::exp(-q / (2 * sigmaR * sigmaR));
  double spatial[5][5];
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) spatial[dy + 2][dx + 2] = det::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5));
  const int32_t w = src.width, h = src.height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = src.pixel(x, y);
      uint8_t* o = out.pixel(x, y);
      // The centre pixel always passes the tests below, with weight 1 (distance 0, spatial centre
      // 1), so `weight` is never zero at the division.
      if (p[3] < kSeenAlpha) continue;
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
          const int32_t xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const uint8_t* q = src.pixel(xx, yy);
          if (q[3] < kSeenAlpha) continue;
          const int64_t dr = q[0] - p[0], dg = q[1] - p[1], db = q[2] - p[2];
          const int64_t delta = dr * dr + dg * dg + db * db;
          // Neighbours past the cutoff would weigh almost nothing, and their index would fall
          // outside the table.
          if (delta > cutoff) continue;
          const double wgt = spatial[dy + 2][dx + 2] * range[delta];
          sum[0] += wgt * q[0], sum[1] += wgt * q[1], sum[2] += wgt * q[2], weight += wgt;
        }
      for (int k = 0; k < 3; ++k) o[k] = toByte(sum[k] / weight);
    }
}

void stretchContrastInPlace(Raster& r) {
  std::vector<int64_t> hist(256, 0);
  int64_t n = 0;
  for (size_t i = 0; i < r.pixels.size(); i += 4) {
    const uint8_t* p = &r.pixels[i];
    if (p[3] < kSeenAlpha) continue;
    ++n, ++hist[toByte(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2])];
  }
  int32_t low = 0, high = 255;
  // Each end moves inward until the pixels passed exceed 0.5 % of the counted ones. With no
  // counted pixels, low reaches 255 and high reaches 0, and the test below returns.
  for (int64_t run = 0; low < 255 && (run += hist[low]) <= 0.005 * n;) ++low;
  for (int64_t run = 0; high > 0 && (run += hist[high]) <= 0.005 * n;) --high;
  // Nothing changes when the levels already span 230 or more, or when they have collapsed; this
  // also keeps the division below away from zero.
  if (high - low >= 230 || high <= low) return;
  for (size_t i = 0; i < r.pixels.size(); i += 4) {
    uint8_t* p = &r.pixels[i];
    if (p[3] < kSeenAlpha) continue;
    // With low 20 and high 220, level 120 becomes 127.5 and rounds to 128; levels below low clamp
    // to 0.
    for (int k = 0; k < 3; ++k) p[k] = toByte((p[k] - low) * 255.0 / (high - low));
  }
}

}  // namespace

Raster enhancePicture(RasterView picture, const EnhanceSettings& s) {
  Raster out(picture.width, picture.height);
  // Copied row by row because a view's rows need not lie end to end.
  for (int32_t y = 0; y < picture.height; ++y) std::copy_n(picture.row(y), int64_t{picture.width} * 4, out.row(y));
  const double d = std::clamp(s.denoise, 0.0, 100.0);
  if (d > 0) denoiseInto(picture, out, d);
  if (s.contrast) stretchContrastInPlace(out);
  return out;
}

}  // namespace kp
