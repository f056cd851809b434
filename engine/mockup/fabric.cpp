/*
 * Builds shadow and highlight maps over a silhouette mask at a given scale. A height field is
 * assembled from distance-based body volume, a sum of seeded sine waves, and Gaussian folds laid
 * along quadratic curves; it is then lit by two fixed directional lights. The inside mask gates
 * every stage, and heights outside it are zeroed after the folds and again after the blur. The
 * fixed generator seed and det:: functions give the same waves for the same scale.
 */
#include "engine/mockup/fabric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"
#include "engine/mockup/field_ops.h"
#include "engine/mockup/shirt_outline.h"

namespace kp {
namespace {

constexpr double kPi = std::numbers::pi;

// floor(v + 0.5) rounds halves up for negatives too, unlike std::round: -2.5 gives -2, not -3.
int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

struct Wave {
  double kx = 0, ky = 0, phase = 0, amp = 0;
};

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : s_(seed) {}
  // The new state divided by 2^32, a value in [0, 1).
  double next() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ / 4294967296.0;
  }

 private:
  uint32_t s_;
};

// The first four waves are long, 150 to 320 units before scaling, with amplitude 0.28 to 0.50 and
// direction within ±0.55 rad of the x axis. The other three are short, 38 to 80 units, with
// amplitude 0.05 to 0.10 and ±1.2 rad, turned by π/2 on a coin flip. The order of next() calls
// decides which draw feeds each parameter.
std::vector<Wave> drawWaves(double scale) {
  Lcg rng(7 * 31 + 3);
  std::vector<Wave> waves;
  for (int i = 0; i < 7; ++i) {
    const bool big = i < 4;
    double dir = rng.next();
    double wavelength, amp;
    if (big) {
      dir = (dir - 0.5) * 1.1;
    } else {
      dir = (dir - 0.5) * 2.4;
      if (rng.next() >= 0.5) dir += kPi / 2;
    }
    const double rw = rng.next();
    wavelength = (big ? 150 + 170 * rw : 38 + 42 * rw) * scale;
    const double phase = 2 * kPi * rng.next();
    const double ra = rng.next();
    amp = big ? 0.28 + 0.22 * ra : 0.05 + 0.05 * ra;
    const double k = 2 * kPi / wavelength;
    waves.push_back({k * det::cos(dir), k * det::sin(dir), phase, amp});
  }
  return waves;
}

double waveAt(const std::vector<Wave>& waves, double x, double y) {
  double s = 0;
  for (const Wave& w : waves) s += w.amp * det::sin(w.kx * x + w.ky * y + w.phase);
  return s;
}

struct Fold {
  PointD p0, p1, p2;
  double amp, sigma, taper;
};

// Each fold is a quadratic curve in unscaled units, a signed height, a Gaussian width and a taper:
// 0 keeps the height constant along the curve, 1 fades it to zero at both ends.
const Fold kFolds[] = {
    {{200, 380}, {330, 420}, {455, 520}, 7, 15, 0.7},   {{204, 410}, {320, 470}, {430, 590}, -6, 17, 0.7},
    {{800, 380}, {670, 425}, {550, 515}, 7, 15, 0.7},   {{796, 412}, {690, 470}, {580, 600}, -6, 17, 0.7},
    {{330, 600}, {310, 760}, {345, 960}, 6, 24, 0.7},   {{470, 640}, {455, 790}, {480, 1000}, -5, 28, 0.7},
    {{620, 620}, {650, 780}, {630, 980}, 6, 26, 0.7},   {{740, 560}, {770, 720}, {745, 940}, -5, 22, 0.7},
    {{300, 690}, {380, 700}, {440, 760}, 4, 11, 0.9},   {{560, 730}, {650, 720}, {720, 790}, -4, 12, 0.9},
    {{330, 820}, {400, 835}, {470, 880}, 4, 10, 0.9},   {{600, 860}, {680, 850}, {735, 900}, 3.5, 10, 0.9},
    {{230, 880}, {500, 930}, {770, 880}, 5, 22, 0.5},   {{210, 990}, {500, 1030}, {790, 990}, 8, 9, 0.2},
    {{175, 160}, {300, 190}, {385, 110}, 5, 12, 0.4},   {{825, 160}, {700, 190}, {615, 110}, 5, 12, 0.4},
    {{160, 150}, {95, 250}, {60, 360}, 6, 20, 0.7},     {{130, 190}, {80, 280}, {45, 340}, -5, 14, 0.7},
    {{840, 150}, {905, 250}, {940, 360}, 6, 20, 0.7},   {{870, 190}, {920, 280}, {955, 340}, -5, 14, 0.7},
    {{27, 311}, {92, 352}, {156, 394}, 9, 8, 0.2},      {{973, 311}, {908, 352}, {844, 394}, 9, 8, 0.2},
    {{385, 62}, {500, 205}, {615, 62}, 15, 11, 0.15},   {{394, 70}, {500, 188}, {606, 70}, -10, 9, 0.2},
};

// Adds one fold's Gaussians to the height field (pixel units).
void splatFold(Field& height, const Fold& f, const std::vector<Wave>& waves, double scale) {
  const double sigma = f.sigma * scale;
  const double amp = f.amp * 1.3;
  // Curve length along a fine polyline, in pixels.
  double length = 0;
  PointD prev = f.p0;
  for (int i = 1; i <= 64; ++i) {
    const PointD q = quadPoint(f.p0, f.p1, f.p2, i / 64.0);
    length += std::hypot(q.x - prev.x, q.y - prev.y) * scale;
    prev = q;
  }
  // Samples are at most 0.35 σ apart and number at least 6; σ = 15 at scale 1 gives steps near
  // 5.25 px.
  const double wantStep = std::max(1.0, 0.35 * sigma);
  const int n = std::max(6, static_cast<int>(std::ceil(length / wantStep)));
  const double step = length / n;
  const int32_t reach = static_cast<int32_t>(std::ceil(3 * sigma));
  std::vector<double> gx(2 * reach + 2), gy(2 * reach + 2);
  for (int i = 0; i < n; ++i) {
    const double u = (i + 0.5) / n;
    const PointD c = quadPoint(f.p0, f.p1, f.p2, u);
    const double px = c.x * scale, py = c.y * scale;
    // Sample centres shift by 5 px per unit of the wave sum; y reads the waves at an offset point,
    // so the two shifts differ.
    const double cx = px + 5 * scale * waveAt(waves, px, py);
    const double cy = py + 5 * scale * waveAt(waves, px + 97, py + 53);
    // Dividing step by σ√(2π) makes the summed samples approximate a line whose cross-section
    // peaks near amp, whatever the sample count.
    const double weight = amp * step / (sigma * std::sqrt(2 * kPi)) * (1 - f.taper + f.taper * det::sin(kPi * u));
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(cx)) - reach);
    const int32_t x1 = std::min(height.w - 1, static_cast<int32_t>(std::floor(cx)) + reach + 1);
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(cy)) - reach);
    const int32_t y1 = std::min(height.h - 1, static_cast<int32_t>(std::floor(cy)) + reach + 1);
    if (x0 > x1 || y0 > y1) continue;
    const double inv = 1 / (2 * sigma * sigma);
    // The Gaussian is separable, so one row of x factors and one column of y factors give each
    // pixel as a product. 2·reach + 2 entries fit the widest window.
    for (int32_t x = x0; x <= x1; ++x) gx[x - x0] = det::exp(-(x - cx) * (x - cx) * inv);
    for (int32_t y = y0; y <= y1; ++y) gy[y - y0] = weight * det::exp(-(y - cy) * (y - cy) * inv);
    for (int32_t y = y0; y <= y1; ++y) {
      float* row = height.v.data() + static_cast<size_t>(y) * height.w;
      for (int32_t x = x0; x <= x1; ++x) row[x] += static_cast<float>(gy[y - y0] * gx[x - x0]);
    }
  }
}

void zeroOutside(Field& f, const std::vector<uint8_t>& inside) {
  for (size_t i = 0; i < f.v.size(); ++i)
    if (!inside[i]) f.v[i] = 0;
}

std::array<double, 3> unit(double x, double y, double z) {
  const double l = std::sqrt(x * x + y * y + z * z);
  return {x / l, y / l, z / l};
}

}  // namespace

FabricMaps computeFabric(double scale) {
  const int32_t w = roundHalfUp(kWorldWidth * scale), h = roundHalfUp(kWorldHeight * scale);
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint8_t> inside = outlineCoverage(shirtSilhouette(), scale, w, h);
  // Coverage above 127 counts as inside, giving a 0/1 mask.
  for (uint8_t& a : inside) a = a > 127 ? 1 : 0;

  const Field dist = distanceToOutside(inside, w, h);
  // The same distance map smoothed twice: nearF lightly, farF heavily, for the body volume.
  Field nearF = dist, farF = dist;
  const int32_t rn = std::max(1, roundHalfUp(2 * scale));
  boxBlurInPlace(nearF, rn);
  boxBlurInPlace(nearF, rn);
  boxBlurInPlace(farF, roundHalfUp(14 * scale));
  boxBlurInPlace(farF, roundHalfUp(14 * scale));
  boxBlurInPlace(farF, roundHalfUp(10 * scale));

  // Body volume plus waves. sin(a + b) = sin a cos b + cos a sin b with a along x and b along y keeps
  // the per-pixel work to multiplications of tabulated values.
  const std::vector<Wave> waves = drawWaves(scale);
  std::vector<double> sx(static_cast<size_t>(w) * waves.size()), cxs(sx.size()), sy(static_cast<size_t>(h) * waves.size()), cys(sy.size());
  for (size_t k = 0; k < waves.size(); ++k) {
    for (int32_t x = 0; x < w; ++x) {
      const double a = waves[k].kx * x + waves[k].phase;
      sx[k * w + x] = det::sin(a), cxs[k * w + x] = det::cos(a);
    }
    for (int32_t y = 0; y < h; ++y) {
      const double b = waves[k].ky * y;
      sy[k * h + y] = det::sin(b), cys[k * h + y] = det::cos(b);
    }
  }
  Field height{w, h, std::vector<float>(n, 0)};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!inside[i]) continue;
      // body rises from 0 at the edge towards 1 with a 48 px scale. bulge peaks at unscaled x =
      // 500 and is 0 beyond ±340 from it.
      const double body = 1 - det::exp(-farF.v[i] / (48 * scale));
      const double t = (x / scale - 500) / 340;
      const double bulge = std::max(0.0, 1 - t * t);
      double wave = 0;
      for (size_t k = 0; k < waves.size(); ++k)
        wave += waves[k].amp * (sx[k * w + x] * cys[k * h + y] + cxs[k * w + x] * sy[k * h + y]);
      // The wave term fades in over 40 px of nearF, so waves shrink towards the outline.
      height.v[i] = static_cast<float>(30 * body + 10 * bulge * body + wave * std::min(1.0, nearF.v[i] / (40 * scale)));
    }
  }
  for (const Fold& f : kFolds) splatFold(height, f, waves, scale);
  // Zeroing before and after the blur keeps outside pixels at 0, while the blur still lowers
  // heights just inside the edge.
  zeroOutside(height, inside);
  boxBlurInPlace(height, std::max(1, roundHalfUp(1.5 * scale)));
  zeroOutside(height, inside);

  Field wide = height;
  boxBlurInPlace(wide, std::max(2, roundHalfUp(16 * scale)));

  // flatLit is the weighted light on a flat normal (0, 0, 1), so lit = 1 on flat fabric.
  const auto key = unit(-0.5, -0.62, 0.6), fill = unit(0.72, -0.18, 0.55);
  const double flatLit = 0.72 * key[2] + 0.28 * fill[2];
  const double relief = scale * 1.2;
  FabricMaps out{scale, w, h, std::vector<uint8_t>(n, 255), std::vector<uint8_t>(n, 0)};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!inside[i]) continue;
      // Central differences, clamped at the borders and scaled by relief.
      const double gx = (height.at(std::min(w - 1, x + 1), y) - height.at(std::max(0, x - 1), y)) / 2 * relief;
      const double gy = (height.at(x, std::min(h - 1, y + 1)) - height.at(x, std::max(0, y - 1))) / 2 * relief;
      const auto nrm = unit(-gx, -gy, 1);
      const double dk = std::max(0.0, nrm[0] * key[0] + nrm[1] * key[1] + nrm[2] * key[2]);
      const double df = std::max(0.0, nrm[0] * fill[0] + nrm[1] * fill[1] + nrm[2] * fill[2]);
      const double lit = (0.72 * dk + 0.28 * df) / flatLit;
      // Occlusion darkens where height is below its wide blur and near the edge, and never drops
      // below 0.3.
      const double occ = std::max(0.3, 1 - 0.055 * std::max(0.0, double(wide.v[i]) - height.v[i]) -
                                           0.22 * det::exp(-nearF.v[i] / (20 * scale)));
      out.shadow[i] = static_cast<uint8_t>(std::floor(255 * std::min(1.0, lit) * occ + 0.5));
      // Only light above the flat level becomes highlight: lit = 1.3 gives 0.3·1.7·255 ≈ 130.
      out.light[i] = static_cast<uint8_t>(std::floor(255 * std::clamp((lit - 1) * 1.7, 0.0, 1.0) + 0.5));
    }
  }
  return out;
}

}  // namespace kp
