/*
 * Re-estimates the uncertain edge band of an alpha mask from the picture's colours. The input
 * alpha is split into an eroded sure-foreground core, an eroded sure-background core and the band
 * between them. Colour models of the two cores, a luminance texture field and two density fields
 * then let each band pixel be unmixed: its colour is projected onto the local
 * background-to-foreground line, and the alpha this implies is blended in by confidence and
 * weight. Later passes smooth noisy spots, undo growth that is not connected to the core, run hair
 * repairs when a face is given, and record corrected colours of partly transparent pixels as a
 * patch.
 */
#include "engine/cutout/matte_refine.h"

#include <algorithm>
#include <cmath>

#include "engine/cutout/colour_model.h"
#include "engine/cutout/grid_blur.h"
#include "engine/cutout/guided_mask.h"
#include "engine/cutout/hair_repair.h"
#include "engine/cutout/mask_morphology.h"

namespace kp {
namespace {

// Scales a radius by the picture unit, rounds half up and keeps it at least `least`; r = 6, u =
// 1.4 gives 8.4 and so 8.
int32_t scaled(double r, double u, int32_t least) { return std::max(least, static_cast<int32_t>(roundHalfUp(r * u))); }

// Rounds half up and clamps to a byte; 254.6 gives 255 and −3.2 gives 0.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp<double>(std::floor(v + 0.5), 0, 255)); }

// Rec. 601 luma weights on the first three channels.
double luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// A share per s-px cell of the marked pixels, Gaussian-blurred, sampled bilinearly at pixels.
class DensityField {
 public:
  // Cells are s px squares, with partial cells at the right and bottom edges; w = 10 and s = 4
  // give three cells, the last 2 px wide. Each share is hits over the pixels actually in that
  // cell, so partial cells are not diluted.
  DensityField(const std::vector<uint8_t>& marked, int32_t w, int32_t h, int32_t s, double sigma)
      : s_(s), gw_((w + s - 1) / s), gh_((h + s - 1) / s) {
    std::vector<double> hits(static_cast<size_t>(int64_t{gw_} * gh_), 0), count(hits.size(), 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t c = int64_t{y / s} * gw_ + x / s;
        count[c] += 1, hits[c] += marked[int64_t{y} * w + x] != 0;
      }
    // Ceiling division gives every cell at least one pixel when w and h are positive, so count is
    // never zero here.
    for (size_t c = 0; c < hits.size(); ++c) hits[c] /= count[c];
    v_ = gaussianBlurGrid(std::move(hits), gw_, gh_, sigma);
  }
  [[nodiscard]] double at(int32_t x, int32_t y) const {
    // Maps the pixel centre to grid coordinates where cell k's centre is k. With s = 2, x = 0 maps
    // to −0.25 and x = 1 maps to 0.25.
    return bilinearGrid(v_, gw_, gh_, (x + 0.5) / s_ - 0.5, (y + 0.5) / s_ - 0.5);
  }

 private:
  int32_t s_, gw_, gh_;
  std::vector<double> v_;
};

// Local luminance texture: |cell mean − its neighbourhood's mean| on c-px cells, in quarter levels.
class TextureField {
 public:
  // Averages luma over c-px cells, subtracts a box-blurred copy of those means, and stores
  // |difference| × 4 rounded and capped at 255. This keeps quarter levels up to 63.75.
  TextureField(RasterView picture, int32_t c, int32_t radius)
      : c_(c), tw_((picture.width + c - 1) / c), th_((picture.height + c - 1) / c) {
    std::vector<double> mean(static_cast<size_t>(int64_t{tw_} * th_), 0), count(mean.size(), 0);
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x) {
        const int64_t k = int64_t{y / c} * tw_ + x / c;
        mean[k] += luma(picture.pixel(x, y)), count[k] += 1;
      }
    for (size_t k = 0; k < mean.size(); ++k) mean[k] /= count[k];
    const auto blurred = boxBlurGrid(mean, tw_, th_, radius);
    v_.resize(mean.size());
    for (size_t k = 0; k < mean.size(); ++k) v_[k] = static_cast<uint8_t>(std::min(255.0, std::floor(std::abs(mean[k] - blurred[k]) * 4 + 0.5)));
  }
  // Nearest-cell lookup without interpolation, converted back to luma levels.
  [[nodiscard]] double at(int32_t x, int32_t y) const { return v_[int64_t{y / c_} * tw_ + x / c_] / 4.0; }

 private:
  int32_t c_, tw_, th_;
  std::vector<uint8_t> v_;
};

double norm(double r, double g, double b) { return std::sqrt(r * r + g * g + b * b); }

}  // namespace

MatteResult refineEdges(RasterView picture, const NormRect& frame, std::vector<uint8_t> alpha, const std::optional<FaceBox>& face) {
  const int32_t w = picture.width, h = picture.height;
  const int64_t n = int64_t{w} * h;
  const double u = scaleUnit(w, h, frame);
  MatteResult result;
  // `alpha` is the working copy that gets changed; A keeps the input for thresholds, comparisons
  // and the fallback.
  const std::vector<uint8_t> A = alpha;

  // 1. Classes: cores of the sure foreground and background, and the band between them.
  std::vector<uint8_t> cf(static_cast<size_t>(n)), half(static_cast<size_t>(n)), cb(static_cast<size_t>(n));
  // Sure foreground is ≥ 245, the half mask is ≥ 128 and sure background is ≤ 8. Each is eroded by
  // a radius scaled to the picture so that its core stays clear of the edge.
  for (int64_t i = 0; i < n; ++i) cf[i] = A[i] >= 245 ? 255 : 0, half[i] = A[i] >= 128 ? 255 : 0, cb[i] = A[i] <= 8 ? 255 : 0;
  erodeInPlace(cf, w, h, scaled(6, u, 1));
  erodeInPlace(half, w, h, scaled(9, u, 2));
  erodeInPlace(cb, w, h, scaled(14, u, 2));
  int64_t bandPixels = 0;
  for (int64_t i = 0; i < n; ++i) {
    // The deep interior of the ≥ 128 region also counts as foreground core, even where its alpha
    // is below 245. The band is whatever is in neither core.
    cf[i] = cf[i] | half[i];
    bandPixels += !cf[i] && !cb[i];
  }
  half = {};
  auto inBand = [&](int64_t i) { return !cf[i] && !cb[i]; };
  result.stats.bandPixels = bandPixels;
  // Returns the input alpha unchanged with the fallback flag; bandPixels is already recorded and
  // no patch is set.
  auto giveUp = [&] {
    result.alpha = A;
    result.stats.fallback = true;
    return result;
  };
  if (bandPixels == 0) return giveUp();

  // 2. Colour models.
  const int32_t s = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(std::max(w, h) / 768.0)));
  const ColourModel fg(picture, cf, s), bg(picture, cb, s);
  // Without samples of both the foreground and the background there is nothing to unmix against.
  if (fg.empty() || bg.empty()) return giveUp();

  // 3. Local fields.
  const int32_t c = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(std::max(w, h) / 1536.0)));
  // The neighbourhood radius and the density sigmas are given in cells, so in pixels they stay
  // about 5u, 2.5u and 8u whatever the cell size.
  const TextureField texture(picture, c, std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(5 * u / c))));
  const DensityField fgDensity(cf, w, h, s, 2.5 * u / s);
  std::vector<uint8_t> uncertain(static_cast<size_t>(n));
  // Pixels strictly between the two sure thresholds of the input.
  for (int64_t i = 0; i < n; ++i) uncertain[i] = A[i] > 8 && A[i] < 245;
  const DensityField uncertainDensity(uncertain, w, h, s, 8 * u / s);
  uncertain = {};
  std::optional<FaceGeometry> geo;
  if (face) geo = faceGeometry(*face, frame, w, h);

  // 4. Colour unmixing of the band.
  std::vector<uint8_t> confidence(static_cast<size_t>(n), 0), noiseRatio(static_cast<size_t>(n), 0);
  int64_t confident = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      const uint8_t* p = picture.pixel(x, y);
      // Pixels of the picture that are nearly transparent (its own alpha below 16) are left alone.
      if (!inBand(i) || p[3] < 16) continue;
      const ModelSample F = fg.at(x, y), B = bg.at(x, y);
      const double dr = F.r - B.r, dg = F.g - B.g, db = F.b - B.b, d2 = dr * dr + dg * dg + db * db;
      // Foreground and background colours less than 30 levels apart cannot be told apart, so the
      // pixel keeps its alpha and gets no confidence.
      if (d2 < 900) continue;
      const double d = std::sqrt(d2);
      const double pr = p[0] - B.r, pg = p[1] - B.g, pb = p[2] - B.b;
      // Position of the pixel along B→F, clamped to 0..1. With B = (0,0,0), F = (100,0,0) and p =
      // (40,10,0), lambda is 0.4 and the residual e is 10.
      const double lambda = std::clamp((pr * dr + pg * dg + pb * db) / d2, 0.0, 1.0);
      const double e = norm(pr - lambda * dr, pg - lambda * dg, pb - lambda * db);
      // The confidence falls with low contrast, with contrast weak against the foreground's noise,
      // with a colour far off the B–F line, and with a noisy background.
      const double conf = smoothstep(30, 80, d) * smoothstep(1.5, 4, d / (F.noise + 4)) * (1 - smoothstep(14, 48, e)) *
                          (1 - smoothstep(7, 26, B.noise));
      if (conf <= 0.01) continue;
      confidence[i] = toByte(255 * conf);
      confident += conf >= 0.5;
      // Dead zones at both ends scaled by noise and contrast. With d = 100 and B.noise = 4, lo is
      // 0.08 and hi is 0.91, so lambda 0.5 gives ac ≈ 0.506.
      const double lo = std::min(0.3, 0.02 + (B.noise + 2) / d), hi = 1 - std::min(0.2, 0.03 + 6 / d);
      const double ac = lambda <= lo ? 0 : lambda >= hi ? 1 : (lambda - lo) / (hi - lo);
      const double a = A[i] / 255.0;
      double weight;
      // Raising alpha needs either some existing alpha or texture, and lambda must also clear a
      // gate g that grows with background noise.
      if (ac > a) {
        const double g = std::min(0.45, 0.02 + (2.5 * B.noise + 2) / d);
        weight = std::max(smoothstep(0.03, 0.3, a), smoothstep(2 + 0.8 * B.noise, 8 + 1.5 * B.noise, texture.at(x, y))) *
                 smoothstep(0.7 * g, 1.15 * g, lambda);
      } else {
        // Lowering alpha is held back near a dense foreground core. It also needs many uncertain
        // pixels around, except inside the face zone but outside its ellipse.
        weight = 1 - smoothstep(0.08, 0.5, fgDensity.at(x, y));
        if (!(geo && geo->inZone(x, y) && !geo->inEllipse(x, y))) weight *= smoothstep(0.35, 0.65, uncertainDensity.at(x, y));
      }
      // Moves alpha toward ac by conf × weight; with both equal to 1 the result is ac.
      alpha[i] = toByte((a + (ac - a) * conf * weight) * 255);
      // Background noise per unit of contrast, × 1000 and capped at 255; noise 5 with d = 100
      // gives 50. It stays 0 where no unmixing ran.
      noiseRatio[i] = static_cast<uint8_t>(std::min(255.0, std::floor(1000 * B.noise / d + 0.5)));
    }
  result.stats.confident = confident;

  // 5. Noise smoothing: where the background is noisy against the contrast, towards the local mean.
  {
    // Averaging radius of about 1.2u px, kept within 1..4.
    const int32_t qr = std::max(1, std::min(4, static_cast<int32_t>(roundHalfUp(1.2 * u))));
    // Averages read this frozen copy, so a result does not depend on which neighbours were already
    // smoothed.
    const std::vector<uint8_t> unmixed = alpha;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        // Below a ratio of 35 the pixel keeps its value; from 35 to 130 it moves progressively to
        // the local mean.
        if (!inBand(i) || noiseRatio[i] < 35) continue;
        int64_t sum = 0, count = 0;
        for (int32_t yy = std::max(0, y - qr); yy <= std::min(h - 1, y + qr); ++yy)
          for (int32_t xx = std::max(0, x - qr); xx <= std::min(w - 1, x + qr); ++xx) sum += unmixed[int64_t{yy} * w + xx], ++count;
        const double mean = double(sum) / count, f = smoothstep(35, 130, noiseRatio[i]);
        alpha[i] = toByte(unmixed[i] + (mean - unmixed[i]) * f);
      }
  }
  noiseRatio = {};

  // 6. No new islands: what grew must be connected to the object.
  {
    // Seeds are band pixels with alpha ≥ 18 that were already ≥ 128 or that touch the foreground
    // core 4-wise. The fill spreads 8-wise through non-core pixels with alpha ≥ 18.
    std::vector<uint8_t> reached(static_cast<size_t>(n), 0);
    std::vector<int64_t> stack;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        if (!inBand(i) || alpha[i] < 18) continue;
        const bool touchesCore = (x > 0 && cf[i - 1]) || (x + 1 < w && cf[i + 1]) || (y > 0 && cf[i - w]) || (y + 1 < h && cf[i + w]);
        if (A[i] >= 128 || touchesCore) reached[i] = 1, stack.push_back(i);
      }
    while (!stack.empty()) {
      const int64_t i = stack.back();
      stack.pop_back();
      const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const int64_t k = int64_t{yy} * w + xx;
          if (reached[k] || cf[k] || alpha[k] < 18) continue;
          reached[k] = 1, stack.push_back(k);
        }
    }
    // Band pixels that the fill never reached cannot have grown: any increase is undone, while
    // decreases are kept.
    for (int64_t i = 0; i < n; ++i)
      if (inBand(i) && !reached[i] && alpha[i] > A[i]) alpha[i] = A[i];
  }

  // 7–10. Face repairs.
  std::vector<uint32_t> extra;
  if (geo) {
    HairRepairInput in{picture, u, A, alpha, cf, cb, fg, bg, *geo, extra};
    // The repair works through references to alpha and the masks, and may append pixel indices to
    // `extra` for probe-based colour correction.
    repairHair(in);
  }

  // 11. Corrected colours of the partly transparent pixels.
  MattePatch patch;
  // Skips fully transparent and nearly opaque (≥ 250) pixels. A probe colour replaces the pixel
  // outright (k = 1).
  auto correct = [&](int64_t i, bool fromProbe) {
    const int32_t a8 = alpha[i];
    if (a8 <= 0 || a8 >= 250) return;
    const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
    const uint8_t* p = picture.pixel(x, y);
    const ModelSample B = bg.at(x, y);
    RgbD F;
    if (fromProbe) {
      F = hairProbe(fg, w, h, u, x, y, {B.r, B.g, B.b}).colour;
    } else {
      const ModelSample f = fg.at(x, y);
      F = {f.r, f.g, f.b};
    }
    const double vr = F.r - p[0], vg = F.g - p[1], vb = F.b - p[2], v2 = vr * vr + vg * vg + vb * vb;
    const double a = a8 / 255.0;
    double k = 0;
    if (fromProbe) {
      k = 1;
    } else if (v2 > 1) {
      // From p = aF + (1−a)B follows F − p = t(p − B), so k projects t(p − B) onto v = F − p. For
      // a = 0.5 and p exactly that mix, k is 1.
      const double t = (1 - a) / a;
      k = std::clamp(((p[0] - B.r) * t * vr + (p[1] - B.g) * t * vg + (p[2] - B.b) * t * vb) / v2, 0.0, 1.0);
      const double wgt = smoothstep(0.2, 0.65, a) * (0.35 + 0.65 * confidence[i] / 255.0);
      // Low alpha or low confidence pushes k toward 1. The last factor keeps nearly opaque pixels
      // close to their own colour: a = 0.9 gives 0.4.
      k = std::max(k, 1 - wgt) * std::min(1.0, 4 * (1 - a));
    }
    // Band entries come first and `extra` entries later, so a repeated index takes its probe
    // colour.
    patch.band.push_back(static_cast<uint32_t>(i));
    patch.rgb.push_back(toByte(p[0] + vr * k));
    patch.rgb.push_back(toByte(p[1] + vg * k));
    patch.rgb.push_back(toByte(p[2] + vb * k));
  };
  for (int64_t i = 0; i < n; ++i)
    if (inBand(i)) correct(i, false);
  for (const uint32_t i : extra) correct(i, true);

  // Counts patch entries, including repeated indices.
  result.stats.refined = static_cast<int64_t>(patch.band.size());
  result.alpha = std::move(alpha);
  result.patch = std::move(patch);
  return result;
}

MatteResult matteOf(const AiOp& op, RasterView picture, const NormRect& frame, double strength) {
  std::vector<uint8_t> alpha = aiAlpha(picture, frame, op, strength);
  // Without matting the guided mask is returned as is, with no patch and default stats.
  if (!op.matting) return {std::move(alpha), std::nullopt, {}};
  // A model edge that is kept is reported as a fallback without running the refinement.
  if (keepsModelEdge(op)) return {std::move(alpha), std::nullopt, {.fallback = true}};
  MatteResult r = refineEdges(picture, frame, std::move(alpha), op.face);
  if (r.stats.fallback) r.patch.reset();
  return r;
}

}  // namespace kp
