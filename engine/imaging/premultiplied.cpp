#include "engine/imaging/premultiplied.h"

#include <cassert>

namespace kp {
namespace {

// One axis of an area resample from `src` to `dst` pixels (dst <= src). In units where a source pixel is
// `dst` long and an output pixel `src` long, output x covers [x·src, (x+1)·src); its weights are the
// integer overlaps with the source pixels and always sum to `src`.
struct AxisWeights {
  std::vector<int32_t> first;   // per output: first source index
  std::vector<int32_t> offset;  // per output: start in `weight`; offset[dst] = weight.size()
  std::vector<uint32_t> weight;
};

AxisWeights axisWeights(int32_t src, int32_t dst) {
  AxisWeights a;
  a.first.resize(dst);
  a.offset.resize(dst + 1);
  for (int32_t x = 0; x < dst; ++x) {
    const int64_t lo = int64_t{x} * src, hi = lo + src;
    const int64_t i0 = lo / dst, i1 = (hi - 1) / dst;
    a.first[x] = static_cast<int32_t>(i0);
    a.offset[x] = static_cast<int32_t>(a.weight.size());
    for (int64_t i = i0; i <= i1; ++i) {
      const int64_t s = std::max(lo, i * dst), e = std::min(hi, (i + 1) * dst);
      a.weight.push_back(static_cast<uint32_t>(e - s));
    }
  }
  a.offset[dst] = static_cast<int32_t>(a.weight.size());
  return a;
}

// Loads source row y as premultiplied 16-bit samples.
void loadRow(RasterView src, int32_t y, uint32_t* out) {
  const uint8_t* p = src.row(y);
  for (int32_t x = 0; x < src.width; ++x, p += 4, out += 4) {
    const uint32_t a = p[3];
    out[0] = p[0] * a;
    out[1] = p[1] * a;
    out[2] = p[2] * a;
    out[3] = a * 255;
  }
}

void loadRow(const PremultipliedImage& src, int32_t y, uint32_t* out) {
  const uint16_t* p = src.samples.data() + int64_t{y} * src.width * 4;
  for (int64_t i = 0; i < int64_t{src.width} * 4; ++i) out[i] = p[i];
}

// The coverage-weighted horizontal sums of one source row (each at most 65025 · src width).
void sumRow(const uint32_t* row, const AxisWeights& ax, int32_t dstWidth, uint64_t* out) {
  for (int32_t x = 0; x < dstWidth; ++x, out += 4) {
    uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const uint32_t* p = row + int64_t{ax.first[x]} * 4;
    for (int32_t k = ax.offset[x]; k < ax.offset[x + 1]; ++k, p += 4) {
      const uint64_t w = ax.weight[k];
      s0 += w * p[0];
      s1 += w * p[1];
      s2 += w * p[2];
      s3 += w * p[3];
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
  }
}

// Sums stay below 65025 · srcWidth · srcHeight < 2^63 for any image that fits in memory.
template <class Source>
PremultipliedImage resample(const Source& src, int32_t dstWidth, int32_t dstHeight) {
  assert(dstWidth >= 1 && dstHeight >= 1 && dstWidth <= src.width && dstHeight <= src.height);
  const AxisWeights ax = axisWeights(src.width, dstWidth), ay = axisWeights(src.height, dstHeight);
  const uint64_t den = uint64_t(src.width) * uint64_t(src.height);
  const int64_t rowSamples = int64_t{dstWidth} * 4;
  PremultipliedImage out{dstWidth, dstHeight, {}};
  out.samples.resize(static_cast<size_t>(checkedMul(rowSamples, dstHeight)));
  std::vector<uint32_t> line(static_cast<size_t>(int64_t{src.width} * 4));
  std::vector<uint64_t> sums(static_cast<size_t>(rowSamples)), acc(static_cast<size_t>(rowSamples));
  int32_t summedY = -1;  // consecutive output rows share at most one source row: keep its sums
  for (int32_t y = 0; y < dstHeight; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int32_t k = ay.offset[y]; k < ay.offset[y + 1]; ++k) {
      const int32_t sy = ay.first[y] + (k - ay.offset[y]);
      if (sy != summedY) {
        loadRow(src, sy, line.data());
        sumRow(line.data(), ax, dstWidth, sums.data());
        summedY = sy;
      }
      const uint64_t w = ay.weight[k];
      for (int64_t i = 0; i < rowSamples; ++i) acc[i] += w * sums[i];
    }
    uint16_t* o = out.samples.data() + y * rowSamples;
    for (int64_t i = 0; i < rowSamples; ++i) o[i] = static_cast<uint16_t>((2 * acc[i] + den) / (2 * den));
  }
  return out;
}

}  // namespace

PremultipliedImage resampleArea(RasterView src, int32_t dstWidth, int32_t dstHeight) {
  return resample(src, dstWidth, dstHeight);
}

PremultipliedImage resampleArea(const PremultipliedImage& src, int32_t dstWidth, int32_t dstHeight) {
  return resample(src, dstWidth, dstHeight);
}

Raster unpremultiply(const PremultipliedImage& image) {
  Raster out(image.width, image.height);
  const uint16_t* p = image.samples.data();
  uint8_t* o = out.pixels.data();
  for (int64_t i = 0, n = int64_t{image.width} * image.height; i < n; ++i, p += 4, o += 4) {
    const uint32_t a = p[3];
    if (a == 0) continue;  // fully transparent: colour 0, as the Raster was made
    for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((2 * 255 * uint32_t{p[c]} + a) / (2 * a));
    o[3] = static_cast<uint8_t>((2 * a + 255) / 510);
  }
  return out;
}

}  // namespace kp
