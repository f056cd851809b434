/*
 * Draws a raster into a surface region by one of three paths, chosen by the scale factors. A
 * destination within one pixel of the image size takes drawSnapped's 1:1 copy; otherwise reduction
 * on either axis uses area averaging, and enlargement uses bilinear sampling. Per-column sampling
 * data is built once per call, and the row data is built per surface row. Samples are summed in
 * Acc, premultiplied by alpha, and put() divides the alpha back out. put() then blends with the
 * fraction of the pixel the destination rectangle covers. Surface rows are virtual rows offset by
 * firstRow.
 */
#include "engine/draw/draw_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kp {
namespace {

struct Acc {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied, alpha 0..255
  void add(const uint8_t* p, float w) {
    // Each channel is weighted by alpha times the sample weight, so transparent pixels add no
    // colour.
    const float aw = p[3] * w;
    r += p[0] * aw, g += p[1] * aw, b += p[2] * aw, a += aw;
  }
};

void put(uint8_t* dst, const Acc& acc, float coverage) {
  // Zero accumulated alpha draws nothing, which also avoids dividing by zero.
  if (acc.a <= 0) return;
  const float inv = 1 / acc.a;
  // Colour is un-premultiplied by dividing by alpha, then rounded and capped at 255. Alpha stays
  // the weighted 0..255 value.
  const Rgba8 c{static_cast<uint8_t>(std::min(255.0f, acc.r * inv + 0.5f)), static_cast<uint8_t>(std::min(255.0f, acc.g * inv + 0.5f)),
                static_cast<uint8_t>(std::min(255.0f, acc.b * inv + 0.5f)), static_cast<uint8_t>(std::min(255.0f, acc.a + 0.5f))};
  blendOver(dst, c, coverage);
}

// Area-averaging spans along one axis: entry k covers [a_k, b_k) of the source axis with the
// source pixels first[k] … first[k] + count and their covered lengths as weights.
struct Spans {
  std::vector<int32_t> first;
  // count(k) is start[k + 1] − start[k].
  std::vector<int32_t> start;  // offset of entry k's weights; one more entry than spans
  std::vector<float> weights;

  void clear() {
    first.clear(), weights.clear();
    // start must begin with a single 0 for count and weightsOf to work.
    start.assign(1, 0);
  }
  void add(double a, double b, int32_t size) {
    // Example: a = 1.5, b = 3.25 gives first 1 and weights 0.5, 1 and 0.25 for pixels 1, 2 and 3.
    a = std::clamp(a, 0.0, double(size));
    b = std::clamp(b, 0.0, double(size));
    const int32_t i0 = static_cast<int32_t>(std::floor(a));
    const int32_t i1 = std::min(size, static_cast<int32_t>(std::ceil(b)));
    first.push_back(i0);
    for (int32_t i = i0; i < i1; ++i) weights.push_back(static_cast<float>(std::min(b, i + 1.0) - std::max(a, double(i))));
    start.push_back(static_cast<int32_t>(weights.size()));
  }
  [[nodiscard]] int32_t count(size_t k) const { return start[k + 1] - start[k]; }
  [[nodiscard]] const float* weightsOf(size_t k) const { return weights.data() + start[k]; }
};

void drawSnapped(const Surface& target, RasterView image, const RectD& dest) {
  // The offset is rounded to the nearest whole pixel. The destination size is ignored and the
  // image's own size is used.
  const int64_t top = static_cast<int64_t>(std::floor(dest.y + 0.5));
  const int32_t left = static_cast<int32_t>(std::floor(dest.x + 0.5));
  for (int32_t ty = 0; ty < target.height; ++ty) {
    // iy is the source row for this virtual row; rows outside the image are skipped.
    const int64_t iy = target.firstRow + ty - top;
    if (iy < 0 || iy >= image.height) continue;
    uint8_t* row = target.row(ty);
    // Columns are clipped to both the surface and the image.
    for (int32_t tx = std::max(0, left); tx < std::min(target.width, left + image.width); ++tx) {
      const uint8_t* p = image.pixel(tx - left, static_cast<int32_t>(iy));
      blendOver(row + 4 * int64_t{tx}, {p[0], p[1], p[2], p[3]}, 1.0f);
    }
  }
}

}  // namespace

void drawImage(const Surface& target, RasterView image, const RectD& dest) {
  if (image.width <= 0 || image.height <= 0 || dest.width <= 0 || dest.height <= 0) return;
  // Example: a 100-pixel image into a 100.8-pixel rectangle is copied 1:1.
  if (std::fabs(dest.width - image.width) <= 1 && std::fabs(dest.height - image.height) <= 1) return drawSnapped(target, image, dest);
  const double sx = image.width / dest.width, sy = image.height / dest.height;
  // If one axis shrinks and the other grows, the area path is taken, and the growing y axis is
  // handled at 506.
  const bool area = sx > 1 || sy > 1;  // reducing along either axis: area averaging, else bilinear
  const int32_t x0 = static_cast<int32_t>(std::max(0.0, std::floor(dest.x)));
  const int32_t x1 = static_cast<int32_t>(std::min(double(target.width), std::ceil(dest.x + dest.width)));
  if (x1 <= x0) return;
  // Per destination column, computed once for the whole call: its coverage and its source span
  // (area) or its two source columns and weight (bilinear).
  const size_t columns = static_cast<size_t>(x1 - x0);
  std::vector<double> colCover(columns);
  // The bilinear arrays are left empty on the area path.
  std::vector<int32_t> ix(area ? 0 : columns), ix1(area ? 0 : columns);
  std::vector<float> fx(area ? 0 : columns);
  Spans xs;
  xs.clear();
  for (size_t k = 0; k < columns; ++k) {
    const int32_t tx = x0 + static_cast<int32_t>(k);
    // colCover is the part of the column inside the rectangle; with dest.x = 10.25, column 10 gets
    // 0.75.
    colCover[k] = std::min(tx + 1.0, dest.x + dest.width) - std::max(double(tx), dest.x);
    if (area) {
      xs.add((tx - dest.x) * sx, (tx + 1 - dest.x) * sx, image.width);
      continue;
    }
    // Pixel centres are mapped to source centres. With sx = 0.5, dest.x = 0 and tx = 3, cx = 1.25,
    // so ix = 1, ix1 = 2 and fx = 0.25.
    const double cx = std::clamp((tx + 0.5 - dest.x) * sx - 0.5, 0.0, double(image.width - 1));
    ix[k] = static_cast<int32_t>(cx);
    ix1[k] = std::min(ix[k] + 1, image.width - 1);
    fx[k] = static_cast<float>(cx - ix[k]);
  }
  Spans ys;
  for (int32_t ty = 0; ty < target.height; ++ty) {
    const int64_t vy = target.firstRow + ty;
    const double rowCover = std::min(vy + 1.0, dest.y + dest.height) - std::max(double(vy), dest.y);
    // Rows outside the destination rectangle are skipped.
    if (rowCover <= 0) continue;
    uint8_t* row = target.row(ty);
    const double cy = std::clamp((vy + 0.5 - dest.y) * sy - 0.5, 0.0, double(image.height - 1));
    // The bilinear branch uses rowPart and cy; the area branch uses rowPart and, when rows are
    // enlarged, cy.
    const double rowPart = std::min(1.0, rowCover);
    if (!area) {
      const int32_t iy = static_cast<int32_t>(cy), iy1 = std::min(iy + 1, image.height - 1);
      const float fy = static_cast<float>(cy - iy);
      for (size_t k = 0; k < columns; ++k) {
        if (colCover[k] <= 0) continue;
        Acc acc;
        acc.add(image.pixel(ix[k], iy), (1 - fx[k]) * (1 - fy));
        acc.add(image.pixel(ix1[k], iy), fx[k] * (1 - fy));
        acc.add(image.pixel(ix[k], iy1), (1 - fx[k]) * fy);
        acc.add(image.pixel(ix1[k], iy1), fx[k] * fy);
        put(row + 4 * int64_t{x0 + static_cast<int32_t>(k)}, acc, static_cast<float>(rowPart * std::min(1.0, colCover[k])));
      }
      continue;
    }
    ys.clear();
    // When rows are enlarged, a one-pixel span at cy blends at most two rows by overlap: cy = 2.3
    // weights row 2 by 0.7 and row 3 by 0.3.
    if (sy > 1) ys.add((vy - dest.y) * sy, (vy + 1 - dest.y) * sy, image.height);
    else ys.add(cy, cy + 1, image.height);
    // ys holds only this row's span, since it is cleared each row.
    const int32_t yFirst = ys.first[0], yCount = ys.count(0);
    const float* yw = ys.weightsOf(0);
    for (size_t k = 0; k < columns; ++k) {
      if (colCover[k] <= 0) continue;
      const int32_t xFirst = xs.first[k], xCount = xs.count(k);
      const float* xw = xs.weightsOf(k);
      Acc acc;
      float total = 0;
      for (int32_t j = 0; j < yCount; ++j) {
        const uint8_t* p = image.pixel(xFirst, yFirst + j);
        for (int32_t i = 0; i < xCount; ++i, p += 4) {
          const float w = yw[j] * xw[i];
          acc.add(p, w);
          total += w;
        }
      }
      // Spans emptied by clamping at the image edge leave total at 0 and are skipped.
      if (total <= 0) continue;
      // Dividing by the summed weight turns the sums into a weighted average, so edge spans are
      // not darkened.
      acc.r /= total, acc.g /= total, acc.b /= total, acc.a /= total;
      put(row + 4 * int64_t{x0 + static_cast<int32_t>(k)}, acc, static_cast<float>(rowPart * std::min(1.0, colCover[k])));
    }
  }
}

}  // namespace kp
