/*
 * Averages premultiplied RGBA rows over exact pixel areas and moves them into and out of 8-bit
 * rasters. Each source hands out one row at a time through loadRow. RasterRows premultiplies 8-bit
 * pixels, ImageRows copies a stored image, and AreaResampledRows pulls weighted rows from another
 * source. AreaResampledRows keeps the last horizontally summed source row, so when rows are asked
 * for in order, a source row shared by two outputs is summed once. collectRows stores a source
 * whole, and unpremultiplyRows turns one back into straight 8-bit pixels.
 */
#include "engine/imaging/premultiplied.h"

#include <algorithm>
#include <cassert>

namespace kp {
namespace {

// In units where a source pixel is `dst` long and an output pixel `src` long, output x covers
// [x·src, (x+1)·src); its weights are its integer overlaps with the source pixels and sum to `src`.
AreaResampledRows::Axis axisWeights(int32_t src, int32_t dst) {
  // Example of 5 source pixels into 2, in units of 2: output 0 covers [0, 5) and gets weights 2,
  // 2, 1 from sources 0 to 2. Output 1 covers [5, 10) and gets 1, 2, 2 from sources 2 to 4. offset
  // marks where each output's run starts in weight.
  AreaResampledRows::Axis a;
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

// The coverage-weighted horizontal sums of one source row (each at most 65025 · source width).
void sumRow(const uint32_t* row, const AreaResampledRows::Axis& ax, int32_t dstWidth, uint64_t* out) {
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
    out[0] = s0, out[1] = s1, out[2] = s2, out[3] = s3;
  }
}

void unpremultiplyRow(const uint32_t* p, int32_t width, uint8_t* o) {
  for (int32_t x = 0; x < width; ++x, p += 4, o += 4) {
    const uint32_t a = p[3];
    if (a == 0) continue;  // transparent black, as the Raster was made
    // Computes 255·c/a and a/255 rounded to nearest in integers. An opaque channel of 200, stored
    // as 51000 with alpha 65025, gives 26075025 / 130050 = 200, and the alpha gives 130305 / 510 =
    // 255.
    for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((2 * 255 * p[c] + a) / (2 * a));
    o[3] = static_cast<uint8_t>((2 * a + 255) / 510);
  }
}

}  // namespace

void RasterRows::loadRow(int32_t y, uint32_t* out) {
  const uint8_t* p = src_.row(y);
  for (int32_t x = 0; x < width; ++x, p += 4, out += 4) {
    const uint32_t a = p[3];
    // Colour is scaled by alpha and alpha by 255, so all four channels share one scale and opaque
    // white is 65025 in each.
    out[0] = p[0] * a, out[1] = p[1] * a, out[2] = p[2] * a, out[3] = a * 255;
  }
}

void ImageRows::loadRow(int32_t y, uint32_t* out) {
  const uint16_t* p = image_.samples.data() + int64_t{y} * width * 4;
  std::copy(p, p + int64_t{width} * 4, out);
}

// Sums stay below 65025 · source width · source height < 2^63 for any image that fits in memory.
AreaResampledRows::AreaResampledRows(PremultipliedRows& src, int32_t dstWidth, int32_t dstHeight)
    : PremultipliedRows(dstWidth, dstHeight),
      src_(src),
      ax_(axisWeights(src.width, dstWidth)),
      ay_(axisWeights(src.height, dstHeight)),
      den_(uint64_t(src.width) * uint64_t(src.height)),
      line_(static_cast<size_t>(int64_t{src.width} * 4)),
      sums_(static_cast<size_t>(int64_t{dstWidth} * 4)),
      acc_(static_cast<size_t>(int64_t{dstWidth} * 4)) {
  assert(dstWidth >= 1 && dstHeight >= 1 && dstWidth <= src.width && dstHeight <= src.height);
}

void AreaResampledRows::loadRow(int32_t y, uint32_t* out) {
  std::fill(acc_.begin(), acc_.end(), 0);
  for (int32_t k = ay_.offset[y]; k < ay_.offset[y + 1]; ++k) {
    const int32_t sy = ay_.first[y] + (k - ay_.offset[y]);
    // Skips the load and the horizontal sum when this source row was the last one summed, as
    // happens when consecutive output rows share a boundary row.
    if (sy != summedY_) {
      src_.loadRow(sy, line_.data());
      sumRow(line_.data(), ax_, width, sums_.data());
      summedY_ = sy;
    }
    const uint64_t w = ay_.weight[k];
    for (size_t i = 0; i < acc_.size(); ++i) acc_[i] += w * sums_[i];
  }
  // Each output's weights sum to the source width across and the source height down, so dividing
  // by their product gives the area mean, rounded to nearest. Width 2 into 1 with pixels 100 and
  // 201 gives (602 + 2) / 4 = 151.
  for (size_t i = 0; i < acc_.size(); ++i) out[i] = static_cast<uint32_t>((2 * acc_[i] + den_) / (2 * den_));
}

PremultipliedImage collectRows(PremultipliedRows& rows) {
  PremultipliedImage image{rows.width, rows.height, {}};
  const int64_t rowSamples = int64_t{rows.width} * 4;
  image.samples.resize(static_cast<size_t>(checkedMul(rowSamples, rows.height)));
  std::vector<uint32_t> line(static_cast<size_t>(rowSamples));
  for (int32_t y = 0; y < rows.height; ++y) {
    rows.loadRow(y, line.data());
    std::copy(line.begin(), line.end(), image.samples.begin() + y * rowSamples);
  }
  return image;
}

Raster unpremultiplyRows(PremultipliedRows& rows) {
  Raster out(rows.width, rows.height);
  std::vector<uint32_t> line(static_cast<size_t>(int64_t{rows.width} * 4));
  for (int32_t y = 0; y < rows.height; ++y) {
    rows.loadRow(y, line.data());
    unpremultiplyRow(line.data(), rows.width, out.row(y));
  }
  return out;
}

}  // namespace kp
