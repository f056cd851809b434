/*
 * Resamples and blurs row-major float grids. resizeMap builds four clamped source indices and
 * normalised weights per destination sample on each axis. It applies them along every row into a
 * buffer of source height by destination width, then down that buffer's columns. blurMapInPlace
 * approximates a Gaussian with three rounds of a running-sum box filter, first along each row with
 * boxLine and then down the columns with boxColumns, reusing two scratch vectors across all
 * rounds.
 */
#include "engine/vector/float_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/checked.h"

namespace kp {
namespace {

// Weight of a sample at distance t: soft is the cubic B-spline, the other branch Catmull-Rom with
// a = -0.5. Both are zero from distance 2 on, so four taps cover the support.
double kernelWeight(double t, ResizeKernel kernel) {
  t = std::fabs(t);
  if (kernel == ResizeKernel::soft) {
    if (t < 1) return (4 - 6 * t * t + 3 * t * t * t) / 6;
    if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
  }
  constexpr double a = -0.5;
  if (t < 1) return (a + 2) * t * t * t - (a + 3) * t * t + 1;
  if (t < 2) return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
  return 0;
}

struct Taps {
  std::vector<int32_t> index;  // 4 per destination sample
  std::vector<double> weight;
};

Taps makeTaps(int32_t source, int32_t destination, ResizeKernel kernel) {
  Taps taps;
  taps.index.resize(static_cast<size_t>(destination) * 4);
  taps.weight.resize(static_cast<size_t>(destination) * 4);
  const double ratio = static_cast<double>(source) / destination;
  for (int32_t x = 0; x < destination; ++x) {
    // Centre-aligned source coordinate. Shrinking 4 to 2 gives ratio 2; x = 0 gives u = 0.5 and
    // base 0, with taps at -1, 0, 1, 2. With sharp, their weights are -0.0625, 0.5625, 0.5625,
    // -0.0625, and index -1 is clamped to 0.
    const double u = (x + 0.5) * ratio - 0.5;
    const double base = std::floor(u);
    double sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const double w = kernelWeight(u - (base + k - 1), kernel);
      taps.index[static_cast<size_t>(x) * 4 + k] = std::clamp(static_cast<int32_t>(base) + k - 1, 0, source - 1);
      taps.weight[static_cast<size_t>(x) * 4 + k] = w;
      sum += w;
    }
    // Dividing by the sum makes each sample's four weights add to 1, so a constant map stays
    // constant.
    for (int32_t k = 0; k < 4; ++k) taps.weight[static_cast<size_t>(x) * 4 + k] /= sum;
  }
  return taps;
}

// One box pass along a row of `count` samples; `line` is scratch of count values.
void boxLine(float* values, int64_t count, int32_t radius, std::vector<double>& line) {
  // Reading from the copy lets the results overwrite values in place; indices past either end are
  // clamped, repeating the edge sample.
  line.assign(values, values + count);
  auto at = [&](int64_t i) { return line[static_cast<size_t>(std::clamp<int64_t>(i, 0, count - 1))]; };
  double sum = 0;
  for (int64_t k = -radius; k <= radius; ++k) sum += at(k);
  const double scale = 1.0 / (2 * radius + 1);
  for (int64_t i = 0; i < count; ++i) {
    values[i] = static_cast<float>(sum * scale);
    sum += at(i + radius + 1) - at(i - radius);
  }
}

// The same box pass down every column at once, row after row (memory read in order instead of one
// column at a time, a row apart): each column gets exactly the sums boxLine makes along a row.
// `ring` keeps the original rows still to be read, 2 * radius + 2 of them.
void boxColumns(float* values, int32_t width, int32_t height, int32_t radius, std::vector<double>& sums, std::vector<float>& ring) {
  // Row i needs originals i - radius through i + radius + 1, which is 2 * radius + 2 rows, so this
  // many slots never overwrite a row still to be read; row j lives in slot j % slots.
  const int32_t slots = 2 * radius + 2;
  ring.resize(static_cast<size_t>(slots) * static_cast<size_t>(width));
  sums.assign(static_cast<size_t>(width), 0);
  int32_t loaded = -1;
  auto original = [&](int32_t j) -> const float* {
    j = std::clamp(j, 0, height - 1);
    // Rows are copied forward only. Row i is written only after original(i + radius + 1) has
    // loaded it, so every row is copied before it is overwritten.
    while (loaded < j) {
      ++loaded;
      std::copy_n(values + int64_t{loaded} * width, width, ring.data() + static_cast<size_t>(loaded % slots) * width);
    }
    return ring.data() + static_cast<size_t>(j % slots) * width;
  };
  for (int32_t k = -radius; k <= radius; ++k) {
    const float* row = original(k);
    for (int32_t x = 0; x < width; ++x) sums[static_cast<size_t>(x)] += row[x];
  }
  const double scale = 1.0 / (2 * radius + 1);
  for (int32_t i = 0; i < height; ++i) {
    const float* add = original(i + radius + 1);  // read before row i is written
    const float* sub = original(i - radius);
    float* out = values + int64_t{i} * width;
    for (int32_t x = 0; x < width; ++x) {
      double& sum = sums[static_cast<size_t>(x)];
      out[x] = static_cast<float>(sum * scale);
      sum += static_cast<double>(add[x]) - static_cast<double>(sub[x]);
    }
  }
}

}  // namespace

FloatMap resizeMap(FloatMap map, int32_t width, int32_t height, ResizeKernel kernel) {
  if (map.width == width && map.height == height) return map;
  const Taps tx = makeTaps(map.width, width, kernel), ty = makeTaps(map.height, height, kernel);
  // Rows first (source height x destination width), then columns.
  std::vector<float> rows(static_cast<size_t>(checkedMul(map.height, width)));
  for (int32_t y = 0; y < map.height; ++y) {
    const float* src = map.values.data() + static_cast<int64_t>(y) * map.width;
    float* dst = rows.data() + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const size_t t = static_cast<size_t>(x) * 4;
      double v = 0;
      for (int32_t k = 0; k < 4; ++k) v += tx.weight[t + k] * src[tx.index[t + k]];
      dst[x] = static_cast<float>(v);
    }
  }
  FloatMap out{width, height, std::vector<float>(static_cast<size_t>(checkedMul(width, height)))};
  for (int32_t y = 0; y < height; ++y) {
    const size_t t = static_cast<size_t>(y) * 4;
    float* dst = out.values.data() + static_cast<int64_t>(y) * width;
    std::array<const float*, 4> src{};
    for (int32_t k = 0; k < 4; ++k) src[k] = rows.data() + static_cast<int64_t>(ty.index[t + k]) * width;
    for (int32_t x = 0; x < width; ++x) {
      double v = 0;
      for (int32_t k = 0; k < 4; ++k) v += ty.weight[t + k] * src[k][x];
      dst[x] = static_cast<float>(v);
    }
  }
  return out;
}

void blurMapInPlace(std::span<float> values, int32_t width, int32_t height, double sigma) {
  if (sigma <= 0.3 || width <= 0 || height <= 0) return;
  // Example: sigma 2 gives (sqrt(17) - 1) / 2 ≈ 1.56, rounded to radius 2, a five-sample box.
  const int32_t radius = std::max(1, static_cast<int32_t>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  std::vector<double> line;
  std::vector<float> ring;
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t y = 0; y < height; ++y) boxLine(values.data() + static_cast<int64_t>(y) * width, width, radius, line);
    // `line` doubles as the per-column sums here; boxColumns reassigns it to width zeros on each
    // call.
    boxColumns(values.data(), width, height, radius, line, ring);
  }
}

}  // namespace kp
