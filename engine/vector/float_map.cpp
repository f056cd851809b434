#include "engine/vector/float_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/checked.h"

namespace kp {
namespace {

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
    const double u = (x + 0.5) * ratio - 0.5;
    const double base = std::floor(u);
    double sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const double w = kernelWeight(u - (base + k - 1), kernel);
      taps.index[static_cast<size_t>(x) * 4 + k] = std::clamp(static_cast<int32_t>(base) + k - 1, 0, source - 1);
      taps.weight[static_cast<size_t>(x) * 4 + k] = w;
      sum += w;
    }
    for (int32_t k = 0; k < 4; ++k) taps.weight[static_cast<size_t>(x) * 4 + k] /= sum;
  }
  return taps;
}

// One box pass along a line of `count` samples `step` apart; `line` is scratch of count values.
void boxLine(float* values, int64_t count, int64_t step, int32_t radius, std::vector<double>& line) {
  line.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) line[static_cast<size_t>(i)] = values[i * step];
  auto at = [&](int64_t i) { return line[static_cast<size_t>(std::clamp<int64_t>(i, 0, count - 1))]; };
  double sum = 0;
  for (int64_t k = -radius; k <= radius; ++k) sum += at(k);
  const double scale = 1.0 / (2 * radius + 1);
  for (int64_t i = 0; i < count; ++i) {
    values[i * step] = static_cast<float>(sum * scale);
    sum += at(i + radius + 1) - at(i - radius);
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
  const int32_t radius = std::max(1, static_cast<int32_t>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  std::vector<double> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t y = 0; y < height; ++y) boxLine(values.data() + static_cast<int64_t>(y) * width, width, 1, radius, line);
    for (int32_t x = 0; x < width; ++x) boxLine(values.data() + x, height, width, radius, line);
  }
}

}  // namespace kp
