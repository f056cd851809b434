/*
 * Builds the keep mask of one colour removal from each pixel's distance to the colour. That
 * distance comes from a cached map or is computed per pixel. Global mode maps every distance
 * through the soft threshold. Connected mode first marks pixels within the outer threshold, snaps
 * the seeds onto such pixels and scan-line floods from them. It then measures each pixel's L1
 * distance to the flood and gives the soft value only near it. With a crop and a whole picture,
 * the flood runs on the whole picture and is sampled back into the crop. Both modes end with the
 * optional speck cleanup.
 */
#include "engine/cutout/colour_keep.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace kp {
namespace {

constexpr uint8_t kPass = 1;     // within the outer threshold: a flood may cross it
constexpr uint8_t kFlooded = 2;  // reached from a seed

// The distance of one picture's pixels to the colour: from the cached map when there is one.
class PixelDistance {
 public:
  // With a cache, `map_` points at the cached map's data and every `at` reads it; otherwise each
  // call computes the distance from the pixel's colour.
  PixelDistance(RasterView picture, Rgb8 colour, DistanceMaps* maps) : picture_(picture), compute_(colour) {
    if (maps) map_ = maps->get(picture, colour).data();
  }
  // The row-major index is built in 64 bits, so w × h beyond the 32-bit range does not wrap.
  [[nodiscard]] float at(int32_t x, int32_t y) {
    return map_ ? map_[int64_t{y} * picture_.width + x] : compute_(picture_.pixel(x, y));
  }

 private:
  RasterView picture_;
  OklabDistance compute_;
  const float* map_ = nullptr;
};

// Example: tolerance 25 and softness 45 give core 0.025 and soft 0.01125, so outer is 0.03625.
// Distance 0.030625, the midpoint, gives smoothstep 0.5, and 255 × 0.5 = 127.5 rounds half up to
// 128. At or below core gives 0, and beyond outer gives 255.
struct Thresholds {
  double core = 0, soft = 0;
  [[nodiscard]] double outer() const { return core + soft; }
  [[nodiscard]] uint8_t keep(double d) const {
    if (soft == 0) return d <= core ? 0 : 255;
    return static_cast<uint8_t>(roundHalfUp(255 * smoothstep(core, core + soft, d)));
  }
};

struct Pixel {
  int32_t x = 0, y = 0;
};

// A pixel within the outer threshold, or the nearest one in a square of `radius` around it.
std::optional<Pixel> snapSeed(PixelDistance& d, int32_t w, int32_t h, Pixel p, int32_t radius, double outer) {
  if (d.at(p.x, p.y) <= outer) return p;
  std::optional<Pixel> best;
  float bestD = 0;
  for (int32_t y = std::max(0, p.y - radius); y <= std::min(h - 1, p.y + radius); ++y)
    for (int32_t x = std::max(0, p.x - radius); x <= std::min(w - 1, p.x + radius); ++x) {
      const float v = d.at(x, y);
      if (!best || v < bestD) best = Pixel{x, y}, bestD = v;
    }
  if (best && bestD <= outer) return best;
  return std::nullopt;
}

// Marks kFlooded on every kPass pixel 4-connected to a seed through kPass pixels (scan-line fill).
void floodFrom(std::vector<uint8_t>& st, int32_t w, int32_t h, const std::vector<Pixel>& seeds) {
  // A pixel can be filled only once, because flooding sets kFlooded and later pops of it are
  // skipped, so the loop ends.
  auto fillable = [&](int32_t x, int32_t y) {
    const uint8_t v = st[int64_t{y} * w + x];
    return (v & kPass) && !(v & kFlooded);
  };
  // Duplicate or already flooded seeds are dropped by the check after popping.
  std::vector<Pixel> stack(seeds);
  while (!stack.empty()) {
    const Pixel p = stack.back();
    stack.pop_back();
    if (!fillable(p.x, p.y)) continue;
    // The seed's row is widened to the maximal fillable run through it, and the whole run is
    // marked at once.
    int32_t x0 = p.x, x1 = p.x;
    while (x0 > 0 && fillable(x0 - 1, p.y)) --x0;
    while (x1 + 1 < w && fillable(x1 + 1, p.y)) ++x1;
    for (int32_t x = x0; x <= x1; ++x) st[int64_t{p.y} * w + x] |= kFlooded;
    // One entry is pushed per fillable run within [x0, x1] of the row above and the row below,
    // namely its leftmost pixel there. When popped, that entry widens again, including leftwards
    // past x0.
    for (const int32_t ny : {p.y - 1, p.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      for (int32_t x = x0; x <= x1; ++x)
        if (fillable(x, ny) && (x == x0 || !fillable(x - 1, ny))) stack.push_back({x, ny});
    }
  }
}

// In place: 0 where `inSet`, else the 4-neighbour (L1) distance to the set, capped at 255.
// n rounds of 4-neighbour growth reach exactly the pixels at distance ≤ n.
template <class InSet>
void setDistanceInPlace(std::vector<uint8_t>& v, int32_t w, int32_t h, InSet inSet) {
  // The predicate reads each old value (the flood flags) before the value is overwritten.
  for (int64_t i = 0; i < int64_t{w} * h; ++i) v[i] = inSet(v[i]) ? 0 : 255;
  // Saturating at 255 keeps the cap and stops 255 + 1 from wrapping to 0.
  auto step = [](uint8_t a) { return static_cast<uint8_t>(a == 255 ? 255 : a + 1); };
  // The forward pass takes the left and upper neighbours and the backward pass takes the right and
  // lower ones. For 4-neighbour L1 distance these two passes give the exact value. Example: one
  // set pixel at (0, 0) gives (2, 1) the value 3.
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* r = v.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) {
      if (x > 0) r[x] = std::min(r[x], step(r[x - 1]));
      if (y > 0) r[x] = std::min(r[x], step(r[x - w]));
    }
  }
  for (int32_t y = h - 1; y >= 0; --y) {
    uint8_t* r = v.data() + int64_t{y} * w;
    for (int32_t x = w - 1; x >= 0; --x) {
      if (x + 1 < w) r[x] = std::min(r[x], step(r[x + 1]));
      if (y + 1 < h) r[x] = std::min(r[x], step(r[x + w]));
    }
  }
}

// Removes every 4-connected region of kept pixels (≥ 128) of at most `maxArea` pixels whose mean
// distance is at most `maxMean`, with its 4-neighbours. Regions are unions of row runs, so memory
// follows the number of runs, not of pixels.
void cleanUpSpecks(std::vector<uint8_t>& keep, int32_t w, int32_t h, double maxArea, double maxMean, PixelDistance& d) {
  struct Run {
    int32_t y, x0, x1;
  };
  std::vector<Run> runs;
  std::vector<int32_t> parent;
  auto root = [&](int32_t r) {
    while (parent[r] != r) r = parent[r] = parent[parent[r]];
    return r;
  };
  // [prevBegin, prevEnd) is the previous row's runs inside `runs`.
  size_t prevBegin = 0, prevEnd = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = keep.data() + int64_t{y} * w;
    const size_t begin = runs.size();
    for (int32_t x = 0; x < w;) {
      if (row[x] < 128) {
        ++x;
        continue;
      }
      const int32_t x0 = x;
      while (x < w && row[x] >= 128) ++x;
      runs.push_back({y, x0, x - 1});
      parent.push_back(static_cast<int32_t>(runs.size() - 1));
    }
    // A two-pointer sweep over two x-sorted lists joins runs of adjacent rows whose x ranges
    // overlap. Only overlap counts, so diagonal contact does not join. The larger root index is
    // attached to the smaller one, and after each overlap the run that ends first advances.
    for (size_t a = begin, b = prevBegin; a < runs.size() && b < prevEnd;) {
      if (runs[b].x1 < runs[a].x0) {
        ++b;
      } else if (runs[a].x1 < runs[b].x0) {
        ++a;
      } else {
        const int32_t ra = root(static_cast<int32_t>(a)), rb = root(static_cast<int32_t>(b));
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        (runs[a].x1 < runs[b].x1) ? ++a : ++b;
      }
    }
    prevBegin = begin, prevEnd = runs.size();
  }
  std::vector<int64_t> count(runs.size(), 0);
  // Each region's area collects at its root.
  for (size_t i = 0; i < runs.size(); ++i) count[root(static_cast<int32_t>(i))] += runs[i].x1 - runs[i].x0 + 1;
  std::vector<double> sum(runs.size(), 0);
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t r = root(static_cast<int32_t>(i));
    // Distances are summed only for regions small enough to be removed.
    if (count[r] > maxArea) continue;
    for (int32_t x = runs[i].x0; x <= runs[i].x1; ++x) sum[r] += d.at(x, runs[i].y);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t r = root(static_cast<int32_t>(i));
    // A run is removed only if its region has area ≤ maxArea and mean distance ≤ maxMean. A root's
    // count is never 0.
    if (count[r] > maxArea || sum[r] / count[r] > maxMean) continue;
    const Run& run = runs[i];
    uint8_t* row = keep.data() + int64_t{run.y} * w;
    std::fill(row + run.x0, row + run.x1 + 1, uint8_t{0});
    // Soft pixels (< 128) touching the run to the left, right, above or below are also zeroed, so
    // no faint halo stays. Kept neighbours above or below belong to the same region and are
    // cleared by their own run.
    if (run.x0 > 0 && row[run.x0 - 1] < 128) row[run.x0 - 1] = 0;
    if (run.x1 + 1 < w && row[run.x1 + 1] < 128) row[run.x1 + 1] = 0;
    for (const int32_t ny : {run.y - 1, run.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      uint8_t* n = keep.data() + int64_t{ny} * w;
      for (int32_t x = run.x0; x <= run.x1; ++x)
        if (n[x] < 128) n[x] = 0;
    }
  }
}

std::vector<NormPoint> seedPoints(const ColourOp& op) { return op.seeds.empty() ? std::vector{op.seed} : op.seeds; }

// The seeds placed and snapped on a picture of w × h; `place` maps a normalised point to a pixel.
template <class Place>
std::vector<Pixel> placeSeeds(const ColourOp& op, PixelDistance& d, int32_t w, int32_t h, double u, double outer, Place place) {
  // Example: with u = 4 the radius is 12, a square of up to 25 × 25 pixels. Small pictures still
  // search at least 2 pixels.
  const int32_t radius = std::max<int32_t>(2, static_cast<int32_t>(std::ceil(3 * u)));
  std::vector<Pixel> out;
  for (const NormPoint& s : seedPoints(op))
    if (const auto p = snapSeed(d, w, h, place(s), radius, outer)) out.push_back(*p);
  return out;
}

// The value is clamped to 0..hi and then truncated.
int32_t clampi(double v, int32_t hi) { return static_cast<int32_t>(std::clamp<double>(v, 0, hi)); }

}  // namespace

// Example: tolerance 25 gives 0.4 × 0.0625 = 0.025, and tolerance 100 gives 0.4.
double coreThreshold(double tolerance) {
  const double t = std::clamp(tolerance, 0.0, 100.0) / 100;
  return 0.4 * t * t;
}

// Example: tolerance 25 with softness 45 gives 0.025 × 0.45 = 0.01125.
double softWidth(double tolerance, double softness) {
  return coreThreshold(tolerance) * std::clamp(softness, 0.0, 100.0) / 100;
}

std::vector<uint8_t> colourKeepMask(const CutPicture& picture, const ColourOp& op, DistanceSources maps) {
  const int32_t w = picture.rgba.width, h = picture.rgba.height;
  const int64_t n = checkedMul(w, h);
  std::vector<uint8_t> out(static_cast<size_t>(n), 255);
  // An invalid colour or an empty picture returns the all-255 mask unchanged.
  if (!op.colour || n == 0) return out;
  const Thresholds t{coreThreshold(op.tolerance), softWidth(op.tolerance, op.softness)};
  const double outer = t.outer();
  const NormRect& f = picture.frame;
  const double u = scaleUnit(w, h, f);
  PixelDistance d(picture.rgba, *op.colour, maps.picture);
  auto cleanup = [&] {
    if (op.cleanup <= 0) return;
    // Example: cleanup 50 with u = 2 allows specks of up to 0.5 × 128 × 4 = 256 pixels, at a mean
    // distance up to 3 × 0.025 + 0.04 = 0.115 for tolerance 25. The lambda runs only after `out`
    // holds final keep values.
    const double area = std::clamp(op.cleanup, 0.0, 100.0) / 100 * 128 * std::max(1.0, u * u);
    cleanUpSpecks(out, w, h, area, 3 * t.core + 0.04, d);
  };

  if (op.mode == ColourMode::global) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) out[int64_t{y} * w + x] = t.keep(d.at(x, y));
    cleanup();
    return out;
  }

  // `out` first holds the flood state, then the growth distance, then the mask.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out[int64_t{y} * w + x] = d.at(x, y) <= outer ? kPass : 0;
  // A frame under 0.999 in either direction counts as a crop.
  const bool cropped = f.w < 0.999 || f.h < 0.999;
  // Without a whole picture, a crop floods within itself only.
  if (cropped && picture.full) {
    const RasterView& full = *picture.full;
    const int32_t W = full.width, H = full.height;
    PixelDistance fd(full, *op.colour, maps.full);
    std::vector<uint8_t> st(static_cast<size_t>(checkedMul(W, H)));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) st[int64_t{y} * W + x] = fd.at(x, y) <= outer ? kPass : 0;
    // Seeds are placed on the whole picture's pixel grid. The default frame makes scaleUnit use W
    // and H alone.
    const auto seeds = placeSeeds(op, fd, W, H, scaleUnit(W, H, {}), outer, [&](NormPoint s) {
      return Pixel{clampi(roundHalfUp(s.x * (W - 1)), W - 1), clampi(roundHalfUp(s.y * (H - 1)), H - 1)};
    });
    // No seed snapped, so a fresh all-keep mask is returned, because `out` already holds flood
    // flags.
    if (seeds.empty()) return std::vector<uint8_t>(static_cast<size_t>(n), 255);
    floodFrom(st, W, H, seeds);
    setDistanceInPlace(st, W, H, [](uint8_t v) { return (v & kFlooded) != 0; });
    std::vector<int32_t> column(w);
    // Each crop column's centre is mapped to a column of the whole picture, computed once per
    // column. Example: frame x 0.1 and width 0.8, w = 80, W = 100, x = 40 gives (0.1 + 40.5/80 ×
    // 0.8) × 100 = 50.5, so column 50.
    for (int32_t x = 0; x < w; ++x) column[x] = clampi(std::floor((f.x + (x + 0.5) / w * f.w) * W), W - 1);
    for (int32_t y = 0; y < h; ++y) {
      const int32_t fy = clampi(std::floor((f.y + (y + 0.5) / h * f.h) * H), H - 1);
      for (int32_t x = 0; x < w; ++x) {
        uint8_t& v = out[int64_t{y} * w + x];
        // A crop pixel joins the flood if it passes in its own distance and its sampled
        // whole-picture pixel lies within L1 distance 2 of the whole-picture flood.
        if ((v & kPass) && st[int64_t{fy} * W + column[x]] <= 2) v |= kFlooded;
      }
    }
  } else {
    const auto seeds = placeSeeds(op, d, w, h, u, outer, [&](NormPoint s) {
      // A seed outside the crop is clamped onto the crop's nearest edge before rounding.
      return Pixel{clampi(roundHalfUp(std::clamp((s.x - f.x) / f.w, 0.0, 1.0) * (w - 1)), w - 1),
                   clampi(roundHalfUp(std::clamp((s.y - f.y) / f.h, 0.0, 1.0) * (h - 1)), h - 1)};
    });
    if (seeds.empty()) return std::vector<uint8_t>(static_cast<size_t>(n), 255);
    floodFrom(out, w, h, seeds);
  }
  // From here on `out` holds distances to the flooded set; flooded pixels are 0.
  setDistanceInPlace(out, w, h, [](uint8_t v) { return (v & kFlooded) != 0; });
  // Example: u = 1 gives 1 round, and u = 4 gives roundHalfUp(4.8) = 5.
  const int64_t rounds = std::max<int64_t>(1, roundHalfUp(1.2 * u));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t& v = out[int64_t{y} * w + x];
      // Pixels within `rounds` of the flood take the soft keep value, and all others are kept.
      // Pixels past the outer threshold get 255 either way.
      v = v <= rounds ? t.keep(d.at(x, y)) : 255;
    }
  cleanup();
  return out;
}

}  // namespace kp
