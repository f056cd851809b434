/*
 * Builds the single-colour pipeline's coverage map from an RGBA source. monoCoverage first
 * resamples to the working size when that is smaller. Coverage comes from alpha when at least 2%
 * of pixels are nearly clear; otherwise it comes from each pixel's distance to the dominant border
 * colour. In fill-only mode, removeOutline groups the covered colours into clusters. If one
 * cluster forms a thin band pressed against the others, its colour is capped out and the map is
 * opened. The map is then resized and blurred, and it is rejected with a UserError when it holds
 * no ink or ink almost everywhere.
 */
#include "engine/vector/vectorise_mono.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/core/error.h"
#include "engine/vector/vectorise_prepare.h"

namespace kp {
namespace {

// Chebyshev distance: the largest absolute difference over the three RGB channels, truncated
// toward zero; alpha is ignored.
int32_t maxChannelDiff(const uint8_t* p, const std::array<double, 3>& c) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(p[k] - c[static_cast<size_t>(k)]));
  return static_cast<int32_t>(d);
}

// Pixels grouped by the top four bits of each channel.
struct ColourGroups {
  // 4096 bins, one per combination of the top four bits of R, G and B (16 × 16 × 16); sum keeps
  // the three channel totals of each bin side by side.
  std::vector<int64_t> count = std::vector<int64_t>(4096), sum = std::vector<int64_t>(4096 * 3);
  std::vector<int32_t> order;  // groups in the order first seen
  void add(const uint8_t* p) {
    // Example: pixel (200, 100, 50) gives 12 << 8 | 6 << 4 | 3 = 3171.
    const int32_t g = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | p[2] >> 4;
    // Only a bin's first pixel records it in order, so later loops visit just the occupied bins,
    // each once.
    if (count[static_cast<size_t>(g)]++ == 0) order.push_back(g);
    for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(g * 3 + k)] += p[k];
  }
  // Divides by the bin's count, so it is only called for bins listed in order, whose count is at
  // least one.
  [[nodiscard]] std::array<double, 3> mean(int32_t g) const {
    const double n = static_cast<double>(count[static_cast<size_t>(g)]);
    return {sum[static_cast<size_t>(g * 3)] / n, sum[static_cast<size_t>(g * 3 + 1)] / n, sum[static_cast<size_t>(g * 3 + 2)] / n};
  }
};

// The mean colour of the largest group of opaque pixels in the border band; white when none.
std::array<double, 3> borderColour(const Raster& img) {
  // The band is two pixels wide, narrower on tiny images: a shorter side of 3 gives a band of 1.
  const int32_t band = std::min(2, std::min(img.width, img.height) / 2);
  ColourGroups groups;
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      if (x >= band && y >= band && x < img.width - band && y < img.height - band) continue;
      // Pixels with alpha below 128 do not vote for the background colour.
      if (img.pixel(x, y)[3] >= 128) groups.add(img.pixel(x, y));
    }
  int32_t best = -1;
  for (int32_t g : groups.order)
    if (best < 0 || groups.count[static_cast<size_t>(g)] > groups.count[static_cast<size_t>(best)]) best = g;
  return best < 0 ? std::array<double, 3>{255, 255, 255} : groups.mean(best);
}

// 4-neighbour erosion (image-border pixels become 0) and dilation of a 0/1 mask.
std::vector<uint8_t> morph(const std::vector<uint8_t>& m, int32_t w, int32_t h, bool erode) {
  std::vector<uint8_t> out(m.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(int64_t{y} * w + x);
      if (erode) {
        out[i] = x > 0 && y > 0 && x + 1 < w && y + 1 < h && m[i] && m[i - 1] && m[i + 1] && m[i - static_cast<size_t>(w)] &&
                 m[i + static_cast<size_t>(w)];
      } else {
        out[i] = m[i] || (x > 0 && m[i - 1]) || (x + 1 < w && m[i + 1]) || (y > 0 && m[i - static_cast<size_t>(w)]) ||
                 (y + 1 < h && m[i + static_cast<size_t>(w)]);
      }
    }
  return out;
}

// Takes off the thin rim of another colour that surrounds the art.
void removeOutline(const Raster& img, std::vector<float>& cov, const std::optional<std::array<double, 3>>& border) {
  const int32_t w = img.width, h = img.height;
  const int64_t n = int64_t{w} * h;
  // Bins of covered pixels are merged into clusters of similar colour. Each cluster is then tested
  // as a candidate outline: large enough, not a background blend, thin, and lying next to other
  // colours. The largest passing cluster is faded out of the coverage.
  ColourGroups groups;
  int64_t covered = 0;
  for (int64_t i = 0; i < n; ++i)
    if (cov[static_cast<size_t>(i)] >= 0.5f) groups.add(img.pixels.data() + 4 * i), ++covered;
  std::vector<int32_t> bySize(groups.order);
  // Largest bins first, so the dominant colours seed the clusters; the stable sort keeps
  // first-seen order on equal counts.
  std::stable_sort(bySize.begin(), bySize.end(), [&](int32_t a, int32_t b) { return groups.count[static_cast<size_t>(a)] > groups.count[static_cast<size_t>(b)]; });
  struct Cluster {
    std::array<double, 3> sum{}, mean{};
    int64_t count = 0;
  };
  std::vector<Cluster> clusters;
  for (int32_t g : bySize) {
    const std::array<double, 3> m = groups.mean(g);
    Cluster* home = nullptr;
    for (Cluster& c : clusters) {
      double d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(c.mean[static_cast<size_t>(k)] - m[static_cast<size_t>(k)]));
      // A bin joins the first cluster whose running mean lies within 40 on every channel; the mean
      // is recomputed weighted by pixel count after each join.
      if (d <= 40) { home = &c; break; }
    }
    if (!home) home = &clusters.emplace_back();
    const double cnt = static_cast<double>(groups.count[static_cast<size_t>(g)]);
    home->count += groups.count[static_cast<size_t>(g)];
    for (int k = 0; k < 3; ++k) home->sum[static_cast<size_t>(k)] += m[static_cast<size_t>(k)] * cnt;
    for (int k = 0; k < 3; ++k) home->mean[static_cast<size_t>(k)] = home->sum[static_cast<size_t>(k)] / static_cast<double>(home->count);
  }
  // With fewer than two colour clusters there is no outline to tell apart from the art.
  if (clusters.size() < 2) return;
  // Erosion depth grows with the shorter side, 2 to 12 steps: 100 px gives round(1.2) = 1, raised
  // to 2; 500 px gives 6; 2000 px gives 24, capped at 12.
  const int32_t depth = std::min(12, std::max(2, static_cast<int32_t>(std::lround(std::min(w, h) * 0.012))));
  auto chebyshev = [](const std::array<double, 3>& a, const uint8_t* p) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(a[static_cast<size_t>(k)] - p[k]));
    return d;
  };
  int32_t outline = -1;
  // Only the first eight clusters in creation order are candidates.
  const size_t examined = std::min<size_t>(8, clusters.size());
  for (size_t ci = 0; ci < examined; ++ci) {
    const Cluster& c = clusters[ci];
    // Clusters under 2% of the covered pixels are skipped, as are those no larger than the current
    // candidate, so the largest passing cluster wins.
    if (c.count * 50 < covered || (outline >= 0 && c.count <= clusters[static_cast<size_t>(outline)].count)) continue;
    if (border) {
      // A blend of the background and a larger colour is no outline.
      bool blend = false;
      for (size_t oj = 0; oj < clusters.size() && !blend; ++oj) {
        if (oj == ci || clusters[oj].count < c.count) continue;
        const std::array<double, 3>& a = *border;
        const std::array<double, 3>& b = clusters[oj].mean;
        double len2 = 0, t = 0;
        for (int k = 0; k < 3; ++k) len2 += (b[k] - a[k]) * (b[k] - a[k]);
        // Projects the cluster mean onto the segment from the border colour to a cluster at least
        // as large; t clamped to 0..1 picks the nearest point on that segment.
        for (int k = 0; k < 3; ++k) t += (c.mean[k] - a[k]) * (b[k] - a[k]);
        t = len2 > 0 ? std::clamp(t / len2, 0.0, 1.0) : 0;
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (c.mean[k] - (a[k] + t * (b[k] - a[k]))) * (c.mean[k] - (a[k] + t * (b[k] - a[k])));
        // Within 30 (RGB Euclidean) of that segment, the colour is read as an anti-aliased mix of
        // art and background.
        blend = d2 < 30.0 * 30.0;
      }
      if (blend) continue;
    }
    std::vector<uint8_t> mine(static_cast<size_t>(n)), others(static_cast<size_t>(n));
    int64_t count = 0;
    for (int64_t i = 0; i < n; ++i) {
      if (cov[static_cast<size_t>(i)] < 0.5f) continue;
      // A pixel belongs to the candidate when it lies within 40 of the cluster mean on every
      // channel.
      const bool in = chebyshev(c.mean, img.pixels.data() + 4 * i) <= 40;
      mine[static_cast<size_t>(i)] = in;
      others[static_cast<size_t>(i)] = !in;
      count += in;
    }
    if (count == 0) continue;
    std::vector<uint8_t> eroded = mine;
    for (int32_t k = 0; k < depth; ++k) eroded = morph(eroded, w, h, true);
    int64_t left = 0;
    for (uint8_t v : eroded) left += v;
    // If more than 15% of the candidate survives the erosion, the colour has thick areas and is no
    // thin rim: with 1000 pixels, 151 left is enough to skip it.
    if (left * 100 > count * 15) continue;
    // Eroding the other colours twice drops their specks and slivers; dilating depth + 3 times
    // lets the zone reach across a rim up to that wide.
    std::vector<uint8_t> zone = morph(morph(others, w, h, true), w, h, true);
    for (int32_t k = 0; k < depth + 3; ++k) zone = morph(zone, w, h, false);
    int64_t near = 0;
    for (int64_t i = 0; i < n; ++i) near += mine[static_cast<size_t>(i)] && zone[static_cast<size_t>(i)];
    // At least 60% of the candidate's pixels must lie in that zone, i.e. next to the other
    // colours.
    if (near * 100 < count * 60) continue;
    outline = static_cast<int32_t>(ci);
  }
  if (outline < 0) return;
  const Cluster& o = clusters[static_cast<size_t>(outline)];
  // x becomes the distance from the outline colour to the nearest other cluster holding at least
  // 2% of the covered pixels.
  double x = -1;
  for (size_t cj = 0; cj < clusters.size(); ++cj) {
    if (static_cast<int32_t>(cj) == outline || clusters[cj].count * 50 < covered) continue;
    double d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(o.mean[k] - clusters[cj].mean[k]));
    if (x < 0 || d < x) x = d;
  }
  // x stays -1 when no such cluster exists and is 0 when one has the same mean; both leave the
  // coverage unchanged.
  if (x <= 0) return;
  std::vector<float> capped(cov);
  for (int64_t i = 0; i < n; ++i) {
    float& v = capped[static_cast<size_t>(i)];
    // Coverage is capped by distance to the outline colour over x: with x = 80, a pixel 20 away
    // keeps at most 0.25, the outline colour itself drops to 0, and pixels x or more away keep
    // theirs.
    if (v > 0) v = std::min(v, static_cast<float>(std::clamp(chebyshev(o.mean, img.pixels.data() + 4 * i) / x, 0.0, 1.0)));
  }
  // Opening: a 3 x 3 minimum (outside counts as 0), then a 3 x 3 maximum, capped at the new coverage.
  std::vector<float> low(capped.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x0 = 0; x0 < w; ++x0) {
      float m = 1;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x0 + dx, ny = y + dy;
          // Treating outside pixels as 0 lets the minimum erase remnants that touch the image edge
          // too.
          m = std::min(m, nx < 0 || ny < 0 || nx >= w || ny >= h ? 0.0f : capped[static_cast<size_t>(int64_t{ny} * w + nx)]);
        }
      low[static_cast<size_t>(int64_t{y} * w + x0)] = m;
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x0 = 0; x0 < w; ++x0) {
      float m = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x0 + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w && ny < h) m = std::max(m, low[static_cast<size_t>(int64_t{ny} * w + nx)]);
        }
      const size_t i = static_cast<size_t>(int64_t{y} * w + x0);
      // Taking the minimum with capped keeps the opening from ever raising coverage above the
      // capped value.
      cov[i] = std::min(m, capped[i]);
    }
}

}  // namespace

FloatMap monoCoverage(RasterView src, const VectorisePlan& plan) {
  // The image is reduced only when the working width is smaller; otherwise it stays at source size
  // and resizeMap below enlarges the map instead.
  const bool reduce = plan.workWidth < src.width;
  const Raster img = reduce ? resampleRgba(src, plan.workWidth, plan.workHeight) : resampleRgba(src, src.width, src.height);
  const int32_t w = img.width, h = img.height;
  const int64_t n = int64_t{w} * h;
  FloatMap map{w, h, std::vector<float>(static_cast<size_t>(n))};
  int64_t clear = 0;
  // Alpha below 16 counts as clear.
  for (int64_t i = 0; i < n; ++i) clear += img.pixels[static_cast<size_t>(4 * i + 3)] < 16;
  std::optional<std::array<double, 3>> border;
  // When at least 2% of pixels are clear, alpha is the coverage and border stays empty, which
  // turns off the blend test in removeOutline.
  if (clear * 50 >= n) {
    for (int64_t i = 0; i < n; ++i) map.values[static_cast<size_t>(i)] = img.pixels[static_cast<size_t>(4 * i + 3)] / 255.0f;
  } else {
    border = borderColour(img);
    std::vector<int32_t> delta(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) delta[static_cast<size_t>(i)] = maxChannelDiff(img.pixels.data() + 4 * i, *border);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        // m is the strongest border difference in the 3 × 3 neighbourhood, edge pixels using only
        // the neighbours inside the image.
        int32_t m = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h) m = std::max(m, delta[static_cast<size_t>(int64_t{ny} * w + nx)]);
          }
        const size_t i = static_cast<size_t>(int64_t{y} * w + x);
        // A neighbourhood whose strongest difference is below 40 is background. Otherwise coverage
        // is the pixel's share of that strongest difference times alpha: a pixel at 30 beside one
        // at 120 gives 0.25.
        map.values[i] = m < 40 ? 0.0f
                               : static_cast<float>(std::min(1.0, static_cast<double>(delta[i]) / m) * img.pixels[4 * i + 3] / 255.0);
      }
  }
  if (plan.mono && plan.mono->fillOnly) removeOutline(img, map.values, border);
  // The soft kernel is used when a blur follows anyway; otherwise the sharp kernel is used.
  map = resizeMap(std::move(map), plan.workWidth, plan.workHeight, plan.contour.blur > 0 ? ResizeKernel::soft : ResizeKernel::sharp);
  // The blur is given in source pixels and converted to working pixels: 0.7 at twice the source
  // width becomes 1.4.
  blurMapInPlace(map.values, map.width, map.height, plan.contour.blur * plan.workWidth / src.width);
  int64_t ink = 0;
  // Ink is counted at 0.5, the level the contour tracer reads.
  for (float v : map.values) ink += v >= 0.5f;
  const int64_t total = static_cast<int64_t>(map.values.size());
  if (ink == 0) throw UserError("Não encontrei arte para vetorizar em cor única: a imagem parece ser só fundo.");
  // Ink over 99.5% of the map fails: a 1000-pixel map with 996 ink pixels throws.
  if (ink * 1000 > total * 995)
    throw UserError("Em cor única a imagem inteira viraria um bloco só: não há fundo para separar. Remova o fundo antes ou "
                    "vetorize com as cores da arte.");
  return map;
}

}  // namespace kp
