/*
 * Proposes a picture's background colour from a band along its edges. detectBorderColour samples
 * every k-th band pixel and takes the per-component OKLab median. It keeps the samples within 0.06
 * of that median and returns their mean RGB, the agreeing share, a tolerance derived from their
 * spread, and the seeds borderSeeds finds near that colour. borderSeedInset derives its inset from
 * the same band rule.
 */
#include "engine/cutout/border_colour.h"

#include <algorithm>
#include <cmath>

#include "engine/cutout/colour_keep.h"
#include "engine/cutout/oklab_distance.h"

namespace kp {
namespace {

// 2 % of the shorter side, rounded half up, at least 1; for example, 640×480 gives round(9.6) =
// 10.
int32_t bandWidth(int32_t w, int32_t h) {
  return std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(0.02 * std::min(w, h))));
}

}  // namespace

// Seeds sit at most 2 pixels inside the edge: a band of 10 gives 2, a band of 1 gives 1.
int32_t borderSeedInset(int32_t w, int32_t h) { return std::min(bandWidth(w, h), 2); }

std::vector<NormPoint> borderSeeds(RasterView picture, Rgb8 colour, double tolerance, int32_t inset) {
  const int32_t w = picture.width, h = picture.height, i = inset;
  // Corners first, then edge middles. On a tiny picture w - 1 - i can be negative, and the bounds
  // check below skips those points.
  const int32_t points[8][2] = {{i, i},         {w - 1 - i, i},     {i, h - 1 - i}, {w - 1 - i, h - 1 - i},
                                {w / 2, i},     {w / 2, h - 1 - i}, {i, h / 2},     {w - 1 - i, h / 2}};
  const double limit = coreThreshold(tolerance);
  OklabDistance distance(colour);
  std::vector<NormPoint> seeds;
  for (const auto& [x, y] : points) {
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    const uint8_t* p = picture.pixel(x, y);
    // Only pixels with alpha of at least kSeenAlpha and within the core threshold become seeds,
    // stored as normalised pixel centres.
    if (p[3] >= kSeenAlpha && distance(p) <= limit) seeds.push_back({(x + 0.5) / w, (y + 0.5) / h});
  }
  return seeds;
}

std::optional<BorderColour> detectBorderColour(RasterView picture) {
  const int32_t w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0) return std::nullopt;
  const int32_t b = bandWidth(w, h);
  // The band holds about 2(w + h)b pixels, and taking every k-th yields about 6000 samples; for
  // example, 640×480 with b = 10 gives 22400 / 6000 = 3.
  const int64_t k = std::max<int64_t>(1, (2 * (int64_t{w} + h) * b) / 6000);
  std::vector<Rgb8> samples;
  int64_t index = 0;
  for (int32_t y = 0; y < h; ++y) {
    const bool fullRow = y < b || y >= h - b;
    for (int32_t x = 0; x < w; ++x) {
      // Rows between the top and bottom bands visit only the left and right b columns; x is set so
      // that ++x lands on the first right-band column.
      if (!fullRow && x >= b && x < w - b) {
        x = w - b - 1;  // skip to the right band
        continue;
      }
      // The index counts every band position visited, transparent or not, so the stride runs over
      // positions.
      if (index++ % k != 0) continue;
      const uint8_t* p = picture.pixel(x, y);
      if (p[3] >= kSeenAlpha) samples.push_back({p[0], p[1], p[2]});
    }
  }
  const size_t n = samples.size();
  if (n < 8) return std::nullopt;

  std::vector<Oklab> lab(n);
  std::vector<double> comp(n);
  for (size_t i = 0; i < n; ++i) lab[i] = toOklab(samples[i]);
  auto median = [&](double Oklab::*field) {
    for (size_t i = 0; i < n; ++i) comp[i] = lab[i].*field;
    // The upper median (index n/2) of each component on its own; nth_element only reorders the
    // scratch copy.
    std::nth_element(comp.begin(), comp.begin() + static_cast<std::ptrdiff_t>(n / 2), comp.end());
    return comp[n / 2];
  };
  const Oklab m{median(&Oklab::L), median(&Oklab::a), median(&Oklab::b)};
  std::vector<size_t> agree;
  int64_t sum[3] = {0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const double dl = lab[i].L - m.L, da = lab[i].a - m.a, db = lab[i].b - m.b;
    // Samples more than 0.06 (Euclidean, OKLab) from the median neither agree nor enter the mean.
    if (std::sqrt(dl * dl + da * da + db * db) > 0.06) continue;
    agree.push_back(i);
    sum[0] += samples[i].r, sum[1] += samples[i].g, sum[2] += samples[i].b;
  }
  const double confidence = static_cast<double>(agree.size()) / static_cast<double>(n);
  if (confidence < 0.6) return std::nullopt;
  const auto mean = [&](int64_t s) { return static_cast<uint8_t>(roundHalfUp(static_cast<double>(s) / agree.size())); };
  const Rgb8 colour{mean(sum[0]), mean(sum[1]), mean(sum[2])};

  OklabDistance distance(colour);
  std::vector<float> d;
  d.reserve(agree.size());
  for (size_t i : agree) {
    const uint8_t px[4] = {samples[i].r, samples[i].g, samples[i].b, 255};
    d.push_back(distance(px));
  }
  std::sort(d.begin(), d.end());
  // The 95th-percentile distance, at index floor(0.95 n) capped at n - 1; for example, 20 samples
  // give index 19.
  const size_t qi = std::min(d.size() - 1, static_cast<size_t>(std::floor(0.95 * d.size())));
  const double q = d[qi];
  // ceil(100·sqrt(q/0.4)) + 2, clamped to [25, 60]; for example, q = 0.1 gives 50 + 2 = 52.
  const double tolerance = std::max(25.0, std::min(60.0, std::ceil(100 * std::sqrt(q / 0.4)) + 2));
  return BorderColour{colour, tolerance, borderSeeds(picture, colour, tolerance, borderSeedInset(w, h)), confidence};
}

}  // namespace kp
