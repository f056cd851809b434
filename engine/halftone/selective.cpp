/*
 * Turns an RGBA image into the selective layers. A per-pixel difference from the removal colour,
 * cached per image and settings, is shaped by the levels table and weighted by alpha into a mask.
 * For "selective" the mask may be raised by the reach limit. For "remove" it is thresholded at
 * half; otherwise detail protection cuts steep slopes and noise islands are cleared. The mask is
 * then split into a solid raster, a support map and, for "selective", a dot set sampled from
 * colour and coverage pyramids. The SignalCache's scratch buffers carry the mask, reach distances,
 * colour and cover from one build to the next.
 */
#include "engine/halftone/selective.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_set>

#include "engine/core/checked.h"
#include "engine/core/color.h"
#include "engine/core/det_math.h"
#include "engine/halftone/dot_size.h"
#include "engine/halftone/grid.h"
#include "engine/halftone/sampler.h"
#include "engine/halftone/tone.h"
#include "engine/imaging/premultiplied.h"
#include "engine/imaging/reduce.h"

namespace kp {
namespace {

// A mask byte of 0 or 1 counts as fabric; anything strictly between this and kSolidMin is a
// transition.
constexpr uint8_t kRemovedMax = 1;   // mask values at or below: removed
constexpr uint8_t kSolidMin = 250;   // mask values at or above: solid ink
// A cell whose sampled screened share (alpha / 255) is under 2 % gets no dot.
constexpr double kMinTransitionShare = 0.02;
// Within this share of the reach from a seed the mask is not raised at all.
constexpr double kNoLiftShare = 0.35;

double chroma(double a, double b) { return std::sqrt(a * a + b * b); }

// The colour band in which protection builds up (OKLab chroma difference), or none.
bool protectionBand(ProtectionStrength p, double& p0, double& p1) {
  switch (p) {
    // Bands are in OKLab chroma difference; stronger protection starts and completes at smaller
    // differences.
    case ProtectionStrength::soft: p0 = 0.06, p1 = 0.16; return true;
    case ProtectionStrength::normal: p0 = 0.04, p1 = 0.10; return true;
    case ProtectionStrength::strong: p0 = 0.02, p1 = 0.07; return true;
  }
  return false;
}

// Size and pixels of a raster folded into 64 bits, eight bytes at a time.
uint64_t fingerprint(RasterView img) {
  // Width and height seed the hash, so the same bytes in a different shape hash differently.
  uint64_t h = uint64_t(uint32_t(img.width)) << 32 | uint32_t(img.height);
  auto mix = [&h](uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  const int64_t rowBytes = 4 * int64_t{img.width};
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* row = img.row(y);
    int64_t i = 0;
    for (; i + 8 <= rowBytes; i += 8) {
      uint64_t v;
      std::memcpy(&v, row + i, 8);
      mix(v);
    }
    // Rows are 4·width bytes, so any tail is exactly four bytes, zero-padded to a word; only the
    // pixels of each row are read.
    if (i < rowBytes) {
      uint64_t v = 0;
      std::memcpy(&v, row + i, size_t(rowBytes - i));
      mix(v);
    }
  }
  return h;
}

std::string signalKey(Rgb8 c, RemovalMethod method, ProtectionStrength protection) {
  // The image itself is not part of the key; a change of image is caught by the fingerprint
  // instead.
  return toHex(c) + "|" + methodName(method) + "|" + strengthName(protection);
}

// Reach limit: beyond 35 % of the reach from the nearest removed pixel the art rises toward solid.
// The distances, and the value each pixel rises to, are worked out again only when the removed
// pixels (the seeds), the size or the reach differ from the build that made the scratch's.
void applyReach(std::vector<float>& m, RasterView img, double reachPx, SignalCache::Scratch& scratch) {
  const int32_t w = img.width, h = img.height;
  std::vector<float>& d = scratch.lift;
  // A seed is a visible pixel whose mask rounds to 0 at 8 bits.
  auto seedAt = [&](const uint8_t* px, int32_t x, int64_t i) { return px[4 * x + 3] > 0 && m[i] <= 0.5f / 255; };
  // Seeds are stored as −1 in the distance buffer, so comparing "negative" with "is a seed now"
  // pixel by pixel detects any change of seeds. Equal sizes plus equal width imply equal height.
  bool same = d.size() == m.size() && scratch.liftWidth == w && scratch.liftReachPx == reachPx;
  for (int32_t y = 0; y < h && same; ++y) {
    const uint8_t* px = img.row(y);
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      if ((d[i] < 0) != seedAt(px, x, i)) {
        same = false;
        break;
      }
    }
  }
  if (!same) {
    // Non-seeds start effectively infinitely far, so any path through a seed replaces the value.
    constexpr float kFar = 1e30f;
    d.resize(m.size());
    scratch.liftWidth = w, scratch.liftReachPx = reachPx;
    bool anySeed = false;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* px = img.row(y);
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        const bool seed = seedAt(px, x, i);
        d[i] = seed ? 0 : kFar;
        anySeed = anySeed || seed;
      }
    }
    // Without seeds the distances stay far and both passes are skipped.
    if (anySeed) {
      constexpr float kDiag = std::numbers::sqrt2_v<float>;
      // Two chamfer passes. Within a row the neighbours of the row before (after) are taken first,
      // then the run along the row: the minima are the same as visiting pixel by pixel.
      auto fromRow = [&](float* row, const float* other) {
        row[0] = std::min(row[0], other[0] + 1);
        if (w > 1) row[0] = std::min(row[0], other[1] + kDiag);
        for (int32_t x = 1; x + 1 < w; ++x)
          row[x] = std::min(std::min(row[x], other[x] + 1), std::min(other[x - 1] + kDiag, other[x + 1] + kDiag));
        if (w > 1) row[w - 1] = std::min(std::min(row[w - 1], other[w - 1] + 1), other[w - 2] + kDiag);
      };
      for (int32_t y = 0; y < h; ++y) {
        float* row = d.data() + int64_t{y} * w;
        if (y > 0) fromRow(row, row - w);
        // The forward pass runs top to bottom and left to right; the backward pass mirrors it.
        // Together they spread distances from seeds in all eight directions.
        for (int32_t x = 1; x < w; ++x) row[x] = std::min(row[x], row[x - 1] + 1);
      }
      for (int32_t y = h - 1; y >= 0; --y) {
        float* row = d.data() + int64_t{y} * w;
        if (y + 1 < h) fromRow(row, row + w);
        for (int32_t x = w - 2; x >= 0; --x) row[x] = std::min(row[x], row[x + 1] + 1);
      }
    }
    // Distances to lifts: seeds -1, transparent pixels 0 (neither changes the mask).
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        const uint8_t a = img.pixel(x, y)[3];
        // Seeds become −1 (the marker tested above) and transparent pixels 0. The mask is never
        // negative and is 0 where alpha is 0, so the max below leaves both unchanged.
        if (a == 0 || d[i] == 0) {
          d[i] = a == 0 ? 0.0f : -1.0f;
          continue;
        }
        // Example: reach 100 px, distance 60 gives t = (60 − 35) / 65 ≈ 0.38; at 35 px or less t
        // is 0, and at 100 px or more it is 1. With no seed at all every visible pixel gets t = 1.
        const double t = anySeed ? std::clamp((d[i] - kNoLiftShare * reachPx) / std::max(1e-6, (1 - kNoLiftShare) * reachPx), 0.0, 1.0) : 1.0;
        // The raised value is scaled by alpha, so a half-transparent pixel rises at most to half.
        d[i] = static_cast<float>(smoothstep01(t) * a / 255);
      }
  }
  // The reach only raises the mask, never lowers it.
  for (size_t i = 0; i < m.size(); ++i) m[i] = std::max(m[i], d[i]);
}

// Detail protection: a transition steeper than p per cell width is cut into ink or fabric. The
// gradients read the mask before any cut, so the result does not depend on the visiting order.
std::vector<uint8_t> protectDetail(const std::vector<float>& m, int32_t w, int32_t h, double p, double cellPx,
                                   int64_t& edges) {
  std::vector<uint8_t> out(m.size(), 0);
  // Comparing squared gradient against squared threshold avoids a root. Example: p 0.9 and a 10 px
  // cell cut slopes of 0.09 per pixel or more. With p = 0 nothing is cut.
  const double tau = p > 0 ? (p / cellPx) * (p / cellPx) : 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      const float v = m[i];
      // Values that round to 0 stay 0 in the output.
      if (v <= 0.5f / 255) continue;
      // Only values that round to neither 0 nor 255 are tested; full ink is rounded below as
      // usual.
      if (p > 0 && v < 1 - 0.5f / 255) {
        const int32_t xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
        const int32_t yu = std::max(0, y - 1), yd = std::min(h - 1, y + 1);
        // Central differences inside the image and one-sided at borders; a dimension of one pixel
        // contributes no gradient.
        const double gx = xr > xl ? (m[int64_t{y} * w + xr] - m[int64_t{y} * w + xl]) / double(xr - xl) : 0;
        const double gy = yd > yu ? (m[int64_t{yd} * w + x] - m[int64_t{yu} * w + x]) / double(yd - yu) : 0;
        if (gx * gx + gy * gy >= tau) {
          // A steep pixel snaps to ink at 0.5 or above and to fabric below, and is counted as an
          // edge.
          out[i] = v >= 0.5f ? 255 : 0;
          ++edges;
          continue;
        }
      }
      out[i] = static_cast<uint8_t>(double(v * 255) + 0.5);  // lround: v * 255 ≥ 0, the sum exact in double
    }
  return out;
}

// Noise clean-up: small 8-connected islands of transition that touch no solid ink are removed.
// `seen` is working space.
void removeNoise(std::vector<uint8_t>& mask, int32_t w, int32_t h, double area, std::vector<uint8_t>& seen) {
  // Only transitions join an island; fabric and solid pixels bound it.
  auto transition = [](uint8_t v) { return v > kRemovedMax && v < kSolidMin; };
  seen.assign(mask.size(), 0);
  std::vector<int64_t> component, stack;
  for (int64_t start = 0; start < int64_t(mask.size()); ++start) {
    if (seen[start] || !transition(mask[start])) continue;
    component.clear();
    // The depth-first fill uses an explicit stack, so a large island needs no recursion.
    stack.assign(1, start);
    seen[start] = 1;
    bool touchesSolid = false;
    while (!stack.empty()) {
      const int64_t i = stack.back();
      stack.pop_back();
      component.push_back(i);
      const int32_t x = int32_t(i % w), y = int32_t(i / w);
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int64_t n = int64_t{ny} * w + nx;
          // Solid neighbours do not join the island but mark it as anchored, which keeps it
          // whatever its size.
          if (mask[n] >= kSolidMin) touchesSolid = true;
          if (!seen[n] && transition(mask[n])) seen[n] = 1, stack.push_back(n);
        }
    }
    // The area is in pixels. An unanchored island smaller than it becomes fabric.
    if (!touchesSolid && double(component.size()) < area)
      for (const int64_t i : component) mask[i] = 0;
  }
}

// The cover pyramid: one byte per pixel, halved with the alpha weights of the colour pyramid.
std::vector<std::vector<uint8_t>> coverLevels(std::vector<uint8_t> level0, const std::vector<Raster>& colour) {
  // Each coarser level averages the 2×2 block at (2x, 2y) of the level before, weighted by that
  // colour level's alpha and rounded to nearest. A block with no alpha gets 0. Each colour level
  // must be at most half its predecessor in each dimension.
  std::vector<std::vector<uint8_t>> out;
  out.push_back(std::move(level0));
  for (size_t l = 1; l < colour.size(); ++l) {
    const Raster& prev = colour[l - 1];
    const Raster& cur = colour[l];
    const std::vector<uint8_t>& e = out.back();
    std::vector<uint8_t> next(static_cast<size_t>(int64_t{cur.width} * cur.height), 0);
    for (int32_t y = 0; y < cur.height; ++y)
      for (int32_t x = 0; x < cur.width; ++x) {
        int64_t sum = 0, weight = 0;
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t px = 2 * x + (k & 1), py = 2 * y + (k >> 1);
          const int64_t a = prev.pixel(px, py)[3];
          sum += a * e[int64_t{py} * prev.width + px];
          weight += a;
        }
        if (weight > 0) next[int64_t{y} * cur.width + x] = static_cast<uint8_t>((sum + weight / 2) / weight);
      }
    out.push_back(std::move(next));
  }
  return out;
}

// sRGB encoding of a linear value 0..1.
double linearToSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * det::pow(c, 1 / 2.4) - 0.055; }

// OKLab to linear sRGB; the result may leave 0..1 for colours outside the sRGB gamut.
void oklabToLinear(double L, double a, double b, double rgb[3]) {
  const double l = L + 0.3963377774 * a + 0.2158037573 * b;
  const double m = L - 0.1055613458 * a - 0.0638541728 * b;
  const double s = L - 0.0894841775 * a - 1.2914855480 * b;
  const double l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
  rgb[0] = 4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3;
  rgb[1] = -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3;
  rgb[2] = -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3;
}

bool inGamut(const double rgb[3]) {
  // The small tolerance keeps rounding in the matrices from rejecting colours on the gamut edge.
  return std::all_of(rgb, rgb + 3, [](double v) { return v >= -0.001 && v <= 1.001; });
}

// A dot smaller than sizeShare of the cell size, with at most maxNeighbours occupied neighbour
// cells, is dropped.
struct CleanupRule {
  int32_t maxNeighbours = 0;
  double sizeShare = 0;
};

void removeIsolatedDots(DotSet& dots, std::vector<std::pair<int64_t, int64_t>>& cells, const CleanupRule& rule,
                        int64_t& removed) {
  // Signed cell indices are offset by 2^31 so two fit unsigned in one 64-bit key; indices must lie
  // within ±2^31.
  auto key = [](int64_t j, int64_t z) { return uint64_t(j + (int64_t{1} << 31)) << 32 | uint64_t(z + (int64_t{1} << 31)); };
  std::unordered_set<uint64_t> occupied;
  occupied.reserve(cells.size() * 2);
  // Occupancy is taken from all dots before any removal, so one pass gives the same result in any
  // order and removals do not cascade.
  for (const auto& [j, z] : cells) occupied.insert(key(j, z));
  DotSet kept;
  kept.cellCm = dots.cellCm;
  for (size_t i = 0; i < cells.size(); ++i) {
    // Example: the normal rule with 0.1 cm cells drops a dot under 0.055 cm that has no occupied
    // neighbour.
    if (dots.size[i] < rule.sizeShare * dots.cellCm) {
      int32_t neighbours = 0;
      for (int64_t dz = -1; dz <= 1; ++dz)
        for (int64_t dj = -1; dj <= 1; ++dj)
          if ((dj != 0 || dz != 0) && occupied.contains(key(cells[i].first + dj, cells[i].second + dz))) ++neighbours;
      if (neighbours <= rule.maxNeighbours) {
        ++removed;
        continue;
      }
    }
    // Every parallel array is copied together, so index i stays one dot across x, y, size,
    // coverage and the three rgb bytes.
    kept.x.push_back(dots.x[i]), kept.y.push_back(dots.y[i]), kept.size.push_back(dots.size[i]);
    kept.coverage.push_back(dots.coverage[i]);
    kept.rgb.insert(kept.rgb.end(), dots.rgb.begin() + 3 * i, dots.rgb.begin() + 3 * i + 3);
  }
  dots = std::move(kept);
}

DotSet selectiveDots(const std::vector<Raster>& colour, const std::vector<std::vector<uint8_t>>& cover,
                     const SelectiveParams& p, const DotLimits& limits, int64_t& isolatedRemoved) {
  // The dot budget is checked before any cell is visited.
  checkDotBudget(p.widthCm, p.heightCm, p.lpi, limits);
  const ScreenGrid grid = makeScreenGrid(p.widthCm, p.heightCm, p.lpi, p.angleDeg);
  const PyramidSampler sampler{colour, p.widthCm, p.heightCm, cover};
  // The levels depend only on the pitch, so they are worked out once for every cell.
  const PyramidSampler::Levels at = sampler.levelsFor(grid.pitchCm);
  const double r = grid.pitchCm;
  // A dark removal colour lifts inks toward lightness 0.88; a light one darkens them toward 0.3.
  const bool lighten = toOklab(p.removeColor).L < 0.5;
  const double target = lighten ? 0.88 : 0.3;
  DotSet dots;
  dots.cellCm = r;
  std::vector<std::pair<int64_t, int64_t>> cells;
  grid.forEachCell([&](int64_t j, int64_t z, double x, double y) {
    const Sample s = sampler.sample(x, y, at);
    // The colour raster is opaque where a pixel is screened and transparent elsewhere, so the
    // sampled alpha is the screened share of the cell.
    if (s.a / 255 < kMinTransitionShare) return;
    // Coverage comes from the cover channel, compensated for dot gain and then scaled by
    // maxCoverage.
    const double q = std::clamp(compensateDotGain(s.e / 255, p.dotGain) * p.maxCoverage, 0.0, 1.0);
    const double size = applyMinimumDot(dotSizeForCoverage(q, r, p.shape), p.minDotMm / 10);
    if (size <= kSmallestDotCm) return;
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
    const Rgb8 ink = liftInk({byte(s.r), byte(s.g), byte(s.b)}, p.inkLift, target, lighten);
    dots.x.push_back(static_cast<float>(x));
    dots.y.push_back(static_cast<float>(y));
    dots.size.push_back(static_cast<float>(size));
    dots.coverage.push_back(static_cast<float>(q));
    dots.rgb.insert(dots.rgb.end(), {ink.r, ink.g, ink.b});
    cells.emplace_back(j, z);
  });
  // Strong clean-up drops dots under 80 % of the cell with at most one neighbour; normal drops
  // dots under 55 % with none.
  if (p.cleanup != DotCleanup::off)
    removeIsolatedDots(dots, cells, p.cleanup == DotCleanup::strong ? CleanupRule{1, 0.8} : CleanupRule{0, 0.55},
                       isolatedRemoved);
  return dots;
}

}  // namespace

// Each visible pixel gets a 0..1 difference from the removal colour: the OKLab distance ("chroma")
// or only the lightness difference ("luma"), divided by n. n is at least 0.35, else 0.75 of the
// removal colour's larger distance to black or white; a white removal colour gives n = 0.75.
// Transparent pixels stay 0.
std::vector<float> differenceSignal(RasterView img, Rgb8 removeColor, RemovalMethod method, ProtectionStrength protection) {
  std::vector<float> out(static_cast<size_t>(checkedMul(img.width, img.height)), 0.0f);
  const Oklab r = toOklab(removeColor);
  const double n = std::max(0.35, 0.75 * std::max(r.L, 1 - r.L));
  double p0 = 0, p1 = 0;
  const bool band = method == RemovalMethod::chroma && protectionBand(protection, p0, p1);
  // Runs of one colour reuse the last result; the start value lies outside the 24-bit colour
  // range, so the first visible pixel is always computed.
  uint32_t lastKey = 0xFFFFFFFF;
  float last = 0;
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* px = img.row(y);
    for (int32_t x = 0; x < img.width; ++x, px += 4) {
      if (px[3] == 0) continue;
      const uint32_t key = uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
      if (key != lastKey) {
        const Oklab c = toOklab({px[0], px[1], px[2]});
        const double dL = c.L - r.L, dc = chroma(c.a - r.a, c.b - r.b);
        double s = method == RemovalMethod::luma ? std::min(1.0, std::abs(dL) / n)
                                                 : std::min(1.0, std::sqrt(dL * dL + dc * dc) / n);
        // The band raises the signal by chroma difference alone, so a colourful pixel as light as
        // the removal colour still keeps ink. A band with no width becomes a step at p0.
        if (band) s = std::max(s, p1 <= p0 ? (dc >= p0 ? 1.0 : 0.0) : smoothstep01((dc - p0) / (p1 - p0)));
        lastKey = key;
        last = static_cast<float>(s);
      }
      out[int64_t{y} * img.width + x] = last;
    }
  }
  return out;
}

// A new image fingerprint clears every entry and the scratch buffers. Entries are looked up by
// key; with more than three stored, all are dropped before adding. The returned reference lives in
// `entries` and can be invalidated by the next call, which may clear or grow the vector.
const SignalCache::Entry& cachedSignalEntry(SignalCache& cache, RasterView img, Rgb8 removeColor, RemovalMethod method,
                                           ProtectionStrength protection) {
  const uint64_t source = fingerprint(img);
  if (source != cache.source) cache.entries.clear(), cache.scratch = {}, cache.source = source;
  const std::string key = signalKey(removeColor, method, protection);
  for (const SignalCache::Entry& e : cache.entries)
    if (e.key == key) return e;
  if (cache.entries.size() > 3) cache.entries.clear();
  SignalCache::Entry e{key, differenceSignal(img, removeColor, method, protection)};
  e.steps.resize(e.signal.size());
  e.histogram.assign(64, 0);
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* px = img.row(y);
    for (int32_t x = 0; x < img.width; ++x) {
      const int64_t i = int64_t{y} * img.width + x;
      // The signal is quantized to 0..255 for the levels lookup.
      e.steps[i] = static_cast<uint8_t>(std::lround(e.signal[i] * 255));
      if (px[4 * x + 3] == 0) continue;
      ++e.visible;
      // 64 bins over visible pixels only. Example: 0.5 goes to bin 32, and 1.0 would be bin 64 but
      // is clamped to 63.
      ++e.histogram[std::min<int64_t>(63, static_cast<int64_t>(std::floor(e.signal[i] * 64)))];
    }
  }
  cache.entries.push_back(std::move(e));
  return cache.entries.back();
}

const std::vector<float>& cachedDifferenceSignal(SignalCache& cache, RasterView img, Rgb8 removeColor,
                                                 RemovalMethod method, ProtectionStrength protection) {
  return cachedSignalEntry(cache, img, removeColor, method, protection).signal;
}

// Black and white points map to 0 and 1 with a 1/gamma curve between. Example with the defaults
// 30, 1.2, 195: v = 112 gives u = 82/165 ≈ 0.497 and 0.497^(1/1.2) ≈ 0.56. When white ≤ black, the
// divisor is held at 1e-9.
std::vector<float> levelsTable(const MaskLevels& levels) {
  std::vector<float> table(256);
  const double b = levels.black / 255.0, w = levels.white / 255.0;
  for (int32_t v = 0; v < 256; ++v) {
    const double u = (v / 255.0 - b) / std::max(1e-9, w - b);
    table[v] = u <= 0 ? 0.0f : u >= 1 ? 1.0f : static_cast<float>(det::pow(u, 1 / levels.gamma));
  }
  return table;
}

// Only a colour on the far side of the target moves; its lightness moves the fraction `lift`
// toward it. Chroma scales with lightness (at most 3×) to keep saturation, and near-black colours
// keep theirs. Example: L 0.2, target 0.88, lift 0.5 gives L 0.54 and f 2.7.
Rgb8 liftInk(Rgb8 c, double lift, double target, bool lighten) {
  if (lift <= 0) return c;
  const Oklab lab = toOklab(c);
  if (lighten ? lab.L >= target : lab.L <= target) return c;
  const double L = lab.L + (target - lab.L) * lift;
  const double f = lab.L > 0.02 ? std::min(3.0, L / lab.L) : 1.0;
  const double a = lab.a * f, b = lab.b * f;
  double rgb[3];
  oklabToLinear(L, a, b, rgb);
  if (!inGamut(rgb)) {
    double lo = 0, hi = 1;
    // Twelve halvings find close to the largest chroma factor that stays in gamut at the new
    // lightness.
    for (int32_t k = 0; k < 12; ++k) {
      const double mid = (lo + hi) / 2;
      oklabToLinear(L, a * mid, b * mid, rgb);
      (inGamut(rgb) ? lo : hi) = mid;
    }
    oklabToLinear(L, a * lo, b * lo, rgb);
  }
  auto encode = [](double v) {
    return static_cast<uint8_t>(std::clamp(std::floor(linearToSrgb(std::clamp(v, 0.0, 1.0)) * 255 + 0.5), 0.0, 255.0));
  };
  return {encode(rgb[0]), encode(rgb[1]), encode(rgb[2])};
}

SelectiveLayers buildSelectiveLayers(RasterView img, const SelectiveParams& p, SignalCache* cache,
                                     const DotLimits& limits) {
  const int32_t w = img.width, h = img.height;
  const int64_t n = checkedMul(w, h);
  SelectiveLayers out;
  out.w = w, out.h = h;
  // k is pixels per cm, and cellPx the width of one screen cell in pixels. Example: 1000 px over
  // 25 cm at 35 lpi gives k 40 and cellPx ≈ 2.9.
  const double k = w / p.widthCm;
  const double cellPx = 2.54 / std::max(1.0, p.lpi) * k;

  // Without a cache, a local one lives only for this call.
  SignalCache local;
  SignalCache& store = cache ? *cache : local;
  const SignalCache::Entry& signal = cachedSignalEntry(store, img, p.removeColor, p.method, p.protection);
  SignalCache::Scratch& scratch = store.scratch;
  const std::vector<float> table = levelsTable(p.levels);
  std::vector<float>& m = scratch.mask;
  m.resize(static_cast<size_t>(n));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* px = img.row(y);
    const uint8_t* steps = signal.steps.data() + int64_t{y} * w;
    float* row = m.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t a = px[4 * x + 3];
      // The mask is the levels-shaped signal times alpha.
      row[x] = a > 0 ? table[steps[x]] * a / 255.0f : 0.0f;
    }
  }
  // The reach is given in mm and converted to pixels; it applies only to the "selective" mode.
  if (p.mode == SelectiveMode::selective && p.fadeMm) applyReach(m, img, *p.fadeMm / 10 * k, scratch);

  if (p.mode == SelectiveMode::remove) {
    out.mask.resize(static_cast<size_t>(n));
    // "remove" takes a hard threshold at half, with no detail protection or noise clean-up.
    for (int64_t i = 0; i < n; ++i) out.mask[i] = m[i] >= 0.5f ? 255 : 0;
  } else {
    // Strong detail protection uses the lower factor, which cuts gentler slopes; any other setting
    // cuts nothing.
    const double factor = p.detail == EdgeProtection::normal ? 0.9 : p.detail == EdgeProtection::strong ? 0.45 : 0;
    out.mask = protectDetail(m, w, h, factor, cellPx, out.stats.edges);
    // Noise areas are measured in cells: 4 or 1.5 cell areas.
    const double area = p.cleanup == DotCleanup::strong ? 4 : p.cleanup == DotCleanup::normal ? 1.5 : 0;
    if (area > 0) removeNoise(out.mask, w, h, cellPx * cellPx * area, scratch.seen);
  }

  out.histogram = signal.histogram;
  out.stats.pixels = signal.visible;
  const bool screened = p.mode == SelectiveMode::selective;
  // With the rule, solid pixels go to the solid raster and transitions are screened at their mask
  // value. Without it ("selective" with transitionOnly off), every kept pixel is screened at mask
  // times its tone.
  const bool rule = !screened || p.transitionOnly;
  out.solid = Raster(w, h);
  out.support.assign(static_cast<size_t>(n), 0);
  // The transition's colour (opaque where it is screened) and coverage; every pixel is written, so
  // the buffers of the previous build need no clearing.
  Raster& colour = scratch.colour;
  std::vector<uint8_t>& cover = scratch.cover;
  if (screened) {
    // Empty when a build that had taken it over stopped with an error.
    if (colour.width != w || colour.height != h || colour.pixels.empty()) colour = Raster(w, h);
    cover.resize(static_cast<size_t>(n));
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      const uint8_t* px = img.pixel(x, y);
      int64_t j = 0;
      if (px[3] > 0) {
        const uint8_t v = out.mask[i];
        if (v <= kRemovedMax) {
          ++out.stats.removed;
        } else {
          (v >= kSolidMin ? out.stats.solid : out.stats.transition)++;
          // Every kept visible pixel is marked in the support map, solid or screened.
          out.support[i] = 255;
          if (rule && v >= kSolidMin) std::copy_n(px, 4, out.solid.pixel(x, y));
          else j = rule ? v : std::lround(v * std::clamp(selectiveTone(p, {px[0], px[1], px[2]}), 0.0, 1.0));
        }
      }
      if (!screened) continue;
      uint8_t* c = colour.pixel(x, y);
      if (j > 0) c[0] = px[0], c[1] = px[1], c[2] = px[2], c[3] = 255;
      else c[0] = c[1] = c[2] = c[3] = 0;
      cover[i] = static_cast<uint8_t>(std::max<int64_t>(j, 0));
    }
  // Only "selective" produces dots.
  if (!screened) return out;
  // Colour and cover are moved into the pyramids. Their level 0 is moved back into the scratch
  // afterwards for the next build, which is why the size check above also tests for empty pixels.
  std::vector<Raster> colourLevels = buildLevels(std::move(colour));
  std::vector<std::vector<uint8_t>> coverPyramid = coverLevels(std::move(cover), colourLevels);
  out.dots = selectiveDots(colourLevels, coverPyramid, p, limits, out.isolatedRemoved);
  colour = std::move(colourLevels[0]);
  cover = std::move(coverPyramid[0]);
  return out;
}

}  // namespace kp
