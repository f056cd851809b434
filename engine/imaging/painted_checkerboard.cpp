#include "engine/imaging/painted_checkerboard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/imaging/colour_clusters.h"

namespace kp {
namespace {

// Grey values are kept as channel sums (0..765) so every comparison with a mean is exact:
// grey ≥ t  ⇔  sum ≥ 3t. -1 = not grey (channels more than 16 apart, or alpha below 240).
int32_t greySum(const uint8_t* p) {
  const int32_t hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
  return (hi - lo <= 16 && p[3] >= 240) ? p[0] + p[1] + p[2] : -1;
}

struct Peak {
  int32_t level = -1;  // -1: no range to search
  int64_t count = 0;   // smoothed count: the bin and its two neighbours
};

// The level with the highest smoothed count in [lo, hi]. Equal smoothed counts go to the level with more
// pixels of its own, then to the first: a board painted in exact greys (say 204 and 255) ties every level
// next to its peak, and must still report the greys it was painted with.
Peak findPeak(const std::array<int64_t, 256>& hist, int32_t lo, int32_t hi) {
  Peak best;
  for (int32_t l = lo; l <= hi; ++l) {
    const int64_t c = hist[l] + (l > 0 ? hist[l - 1] : 0) + (l < 255 ? hist[l + 1] : 0);
    if (best.level < 0 || c > best.count || (c == best.count && hist[l] > hist[best.level])) best = {l, c};
  }
  return best;
}

// Lengths of the light/dark runs along one line that end with a change of class, the first one dropped
// (it may be cut by the image edge). A run reaching the end of the line is not counted either.
template <class PixelAt>
std::vector<int32_t> runLengths(int32_t length, PixelAt pixelAt, int32_t light, int32_t dark) {
  enum { other, lightClass, darkClass };
  auto classify = [&](const uint8_t* p) {
    const int32_t s = greySum(p);
    if (s < 0 || s < 3 * (dark - 12) || s > 3 * (light + 6)) return int(other);
    return 2 * s >= 3 * (light + dark) ? int(lightClass) : int(darkClass);
  };
  std::vector<int32_t> runs;
  bool dropped = false;
  int cls = other;
  int32_t run = 0;
  for (int32_t k = 0; k < length; ++k) {
    const int c = classify(pixelAt(k));
    if (c == cls) {
      ++run;
      continue;
    }
    if (cls != other) {
      if (dropped) runs.push_back(run);
      dropped = true;
    }
    cls = c;
    run = 1;
  }
  return runs;
}

// A line's vote: its median run when that is a plausible square size shared by most runs; 0 = none.
int32_t voteOf(std::vector<int32_t> runs) {
  if (runs.size() < 4) return 0;
  std::sort(runs.begin(), runs.end());
  const int32_t g = runs[runs.size() / 2];
  if (g < 4 || g > 160) return 0;
  const auto near = std::count_if(runs.begin(), runs.end(), [&](int32_t r) { return 4 * std::abs(r - g) <= std::max(12, g); });
  return 10 * near >= 6 * static_cast<int64_t>(runs.size()) ? g : 0;
}

}  // namespace

std::optional<FakeBackground> findPaintedCheckerboard(RasterView src) {
  const int32_t w = src.width, h = src.height;
  if (w < kMinCheckerboardSide || h < kMinCheckerboardSide) return std::nullopt;
  const int32_t band = std::max(2, std::min(6, static_cast<int32_t>(std::floor(std::min(w, h) / 200.0 + 0.5))));
  std::array<int64_t, 256> hist{};
  int64_t samples = 0;
  auto count = [&](int32_t x, int32_t y) {
    ++samples;
    const int32_t s = greySum(src.pixel(x, y));
    if (s >= 450) ++hist[(s + 1) / 3];  // grey ≥ 150, binned to the nearest level
  };
  for (int32_t y = 0; y < h; ++y) {
    const bool fullRow = y < band || y >= h - band;
    for (int32_t x = 0; x < w; ++x) {
      if (fullRow || x < band || x >= w - band) count(x, y);
      else x = w - band - 1;  // jump over the interior of the row
    }
  }
  const Peak p = findPeak(hist, 150, 255);
  const Peak lower = p.level - 10 >= 150 ? findPeak(hist, std::max(150, p.level - 80), p.level - 10) : Peak{};
  const Peak upper = p.level + 10 <= 255 ? findPeak(hist, p.level + 10, 255) : Peak{};
  const Peak q = upper.level >= 0 && (lower.level < 0 || upper.count > lower.count) ? upper : lower;
  if (q.level < 0 || 100 * p.count < 15 * samples || 100 * q.count < 15 * samples ||
      100 * (p.count + q.count) < 60 * samples)
    return std::nullopt;
  const int32_t light = std::max(p.level, q.level), dark = std::min(p.level, q.level);

  const int32_t inset = band / 2;
  std::vector<int32_t> votes;
  for (const int32_t y : {inset, h - 1 - inset}) {
    if (const int32_t g = voteOf(runLengths(w, [&](int32_t k) { return src.pixel(k, y); }, light, dark))) votes.push_back(g);
  }
  for (const int32_t x : {inset, w - 1 - inset}) {
    if (const int32_t g = voteOf(runLengths(h, [&](int32_t k) { return src.pixel(x, k); }, light, dark))) votes.push_back(g);
  }
  if (votes.size() < 2) return std::nullopt;
  std::sort(votes.begin(), votes.end());
  return FakeBackground{light, dark, votes[votes.size() / 2]};
}

}  // namespace kp

namespace kp {
namespace {

// Marks in `mark` every pixel 4-connected to `seed` through pixels where `inside` is set and `mark` is
// not, and returns them. Iterative: `stack` is reused storage.
std::vector<int64_t>& fillRegion(int64_t seed, int32_t w, int32_t h, const std::vector<uint8_t>& inside,
                                 std::vector<uint8_t>& mark, std::vector<int64_t>& stack, std::vector<int64_t>& region) {
  region.clear();
  stack.clear();
  mark[seed] = 1;
  stack.push_back(seed);
  while (!stack.empty()) {
    const int64_t i = stack.back();
    stack.pop_back();
    region.push_back(i);
    const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
    auto visit = [&](int64_t j) {
      if (inside[j] && !mark[j]) {
        mark[j] = 1;
        stack.push_back(j);
      }
    };
    if (x > 0) visit(i - 1);
    if (x < w - 1) visit(i + 1);
    if (y > 0) visit(i - w);
    if (y < h - 1) visit(i + w);
  }
  return region;
}

// 1 where a pixel of `mask` lies within `radius` (a square window), else 0: two separable passes.
std::vector<uint8_t> dilate(const std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius) {
  std::vector<uint8_t> across(mask.size()), out(mask.size());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* m = mask.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x) {
      bool any = false;
      for (int32_t k = std::max(0, x - radius); k <= std::min(w - 1, x + radius) && !any; ++k) any = m[k];
      across[int64_t{y} * w + x] = any;
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      bool any = false;
      for (int32_t k = std::max(0, y - radius); k <= std::min(h - 1, y + radius) && !any; ++k) any = across[int64_t{k} * w + x];
      out[int64_t{y} * w + x] = any;
    }
  }
  return out;
}

using Colour = std::array<double, 3>;

Colour colourAt(RasterView src, int32_t x, int32_t y) {
  const uint8_t* p = src.pixel(x, y);
  return {double(p[0]), double(p[1]), double(p[2])};
}

// The mean colour of the pixels in the window of `radius` around (x, y) accepted by `take`.
template <class Take>
std::optional<Colour> windowMean(RasterView src, int32_t x, int32_t y, int32_t radius, Take take) {
  Colour sum{};
  int32_t n = 0;
  for (int32_t v = std::max(0, y - radius); v <= std::min(src.height - 1, y + radius); ++v) {
    for (int32_t u = std::max(0, x - radius); u <= std::min(src.width - 1, x + radius); ++u) {
      if (!take(int64_t{v} * src.width + u)) continue;
      const Colour c = colourAt(src, u, v);
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
      ++n;
    }
  }
  if (n == 0) return std::nullopt;
  return Colour{sum[0] / n, sum[1] / n, sum[2] / n};
}

uint8_t roundByte(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

}  // namespace

Raster removePaintedCheckerboard(RasterView src, const FakeBackground& board) {
  const int32_t w = src.width, h = src.height;
  const int64_t n = checkedMul(w, h);
  std::vector<uint8_t> checker(static_cast<size_t>(n)), background(static_cast<size_t>(n)), light(static_cast<size_t>(n));
  const int32_t lo = 3 * (board.dark - 14), hi = 3 * std::min(255, board.light + 8);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t s = greySum(src.pixel(x, y));
      const int64_t i = int64_t{y} * w + x;
      checker[i] = s >= 0 && s >= lo && s <= hi;
      light[i] = 2 * s >= 3 * (board.light + board.dark);
    }
  }
  std::vector<int64_t> stack, region;
  for (int64_t i = 0; i < n; ++i) {  // the checkerboard reached from the border
    const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
    const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    if (border && checker[i] && !background[i]) fillRegion(i, w, h, checker, background, stack, region);
  }
  std::vector<uint8_t> seen = background;  // enclosed pieces: big enough and mixing both greys
  for (int64_t i = 0; i < n; ++i) {
    if (!checker[i] || seen[i]) continue;
    fillRegion(i, w, h, checker, seen, stack, region);
    const auto size = static_cast<int64_t>(region.size());
    const auto lights = std::count_if(region.begin(), region.end(), [&](int64_t j) { return light[j] != 0; });
    const bool bigEnough = size >= 16 && 2 * size >= int64_t{board.size} * board.size;
    if (bigEnough && 100 * lights >= 15 * size && 100 * lights <= 85 * size)
      for (const int64_t j : region) background[j] = 1;
  }

  Raster out(w, h);
  for (int32_t y = 0; y < h; ++y) std::copy_n(src.row(y), int64_t{w} * 4, out.row(y));
  const std::vector<uint8_t> nearBackground = dilate(background, w, h, 2);
  auto isEdge = [&](int64_t i) { return !background[i] && nearBackground[i]; };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      uint8_t* o = out.pixel(x, y);
      if (background[i]) std::memset(o, 0, 4);
      if (!isEdge(i)) continue;
      const Colour b = *windowMean(src, x, y, 2, [&](int64_t j) { return background[j] != 0; });
      std::optional<Colour> f = windowMean(src, x, y, 4, [&](int64_t j) { return !background[j] && !isEdge(j); });
      if (!f) {  // no settled art nearby: the edge pixel of the window farthest from the background
        double farthest = -1;
        for (int32_t v = std::max(0, y - 4); v <= std::min(h - 1, y + 4); ++v)
          for (int32_t u = std::max(0, x - 4); u <= std::min(w - 1, x + 4); ++u)
            if (isEdge(int64_t{v} * w + u) && distance2(colourAt(src, u, v), b) > farthest) {
              farthest = distance2(colourAt(src, u, v), b);
              f = colourAt(src, u, v);
            }
      }
      const double span2 = distance2(*f, b);
      if (span2 < 900) {
        std::memset(o, 0, 4);
        continue;
      }
      const Colour p = colourAt(src, x, y);
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += (p[k] - b[k]) * ((*f)[k] - b[k]);
      const double factor = std::clamp(dot / span2, 0.0, 1.0);
      for (int k = 0; k < 3; ++k) o[k] = roundByte((*f)[k]);
      o[3] = roundByte(src.pixel(x, y)[3] * factor);
      if (o[3] == 0) std::memset(o, 0, 4);
    }
  }
  return out;
}

}  // namespace kp
