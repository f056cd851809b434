/*
 * Paints a halftone plan into row bands of a surface. PlanPainter's constructor bins every dot
 * into the bands its extent reaches, using a counting sort into bandStart_ and bandDots_, so
 * paint() only builds paths for one band's dots. The band index is firstRow / bandRows, so callers
 * must pass bands that start at multiples of bandRows. Dot plans are filled with one ink or
 * per-dot colours. Selective and remove plans draw the raster and the colour-grouped dots on
 * scratch, mask them by the support alpha and blend them over the band. black and original plans
 * just draw their raster into the art rectangle.
 */
#include "engine/halftone/paint.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"
#include "engine/draw/draw_image.h"

namespace kp {

// Quantises each dot's RGB to `bits` per channel and numbers the groups in order of first
// appearance. Each group's colour is the rounded mean of its members. With bits 5 the shift is 3,
// so channel values 200 and 207 both become 25 and share a group.
void groupDots(const DotSet& dots, int32_t bits, std::vector<int32_t>& group, std::vector<Rgba8>& colour) {
  const int32_t shift = 8 - bits;
  std::unordered_map<uint32_t, int32_t> ids;
  std::vector<std::array<int64_t, 4>> sums;  // r, g, b, members
  group.resize(static_cast<size_t>(dots.count()));
  for (int64_t i = 0; i < dots.count(); ++i) {
    const uint8_t* c = &dots.rgb[3 * static_cast<size_t>(i)];
    const uint32_t key = uint32_t(c[0] >> shift) << 16 | uint32_t(c[1] >> shift) << 8 | uint32_t(c[2] >> shift);
    // A key gets the next free group id only when it is first seen.
    const auto [it, fresh] = ids.try_emplace(key, static_cast<int32_t>(sums.size()));
    if (fresh) sums.push_back({0, 0, 0, 0});
    std::array<int64_t, 4>& s = sums[it->second];
    s[0] += c[0], s[1] += c[1], s[2] += c[2], ++s[3];
    group[i] = it->second;
  }
  colour.clear();
  // The count s[3] is never zero, since a group exists only once a dot joins it.
  for (const std::array<int64_t, 4>& s : sums)
    colour.push_back({uint8_t((s[0] + s[3] / 2) / s[3]), uint8_t((s[1] + s[3] / 2) / s[3]), uint8_t((s[2] + s[3] / 2) / s[3]), 255});
}

PlanPainter::PlanPainter(const HalftonePlan& plan, const PaintView& view, int32_t bandRows)
    : plan_(plan), view_(view), bandRows_(std::max(1, bandRows)) {
  const double theta = plan.angleDeg * std::numbers::pi / 180;
  cosA_ = det::cos(theta);
  sinA_ = det::sin(theta);
  const bool layered = plan.kind == PlanKind::selective || plan.kind == PlanKind::remove;
  if (layered) {
    supportRgba_ = Raster(plan.raster.width, plan.raster.height);
    // The support alpha becomes white RGBA, so drawImage can scale it into the art rectangle
    // exactly as it scales the raster.
    for (size_t i = 0; i < plan.support.size(); ++i) {
      uint8_t* px = &supportRgba_.pixels[4 * i];
      px[0] = px[1] = px[2] = 255, px[3] = plan.support[i];
    }
    groupDots(plan.dots, view.exact ? 6 : 5, group_, groupColour_);
  }
  // Returning here leaves bandStart_ empty, which paint() and paintLayered() treat as no dots to
  // draw.
  if ((plan.kind != PlanKind::dots && !layered) || plan.dotCount == 0 || view.height <= 0) return;
  const int64_t bands = (view.height + bandRows_ - 1) / bandRows_;
  const double cellPx = plan.dots.cellCm * view.scale;
  // The cull rectangle is widened by 1.6 cells, so dots centred just outside it still paint their
  // overlap into it.
  const double margin = 1.6 * plan.dots.cellCm;
  std::optional<CullRect> cull = view.cull;
  if (cull) *cull = {cull->x0 - margin, cull->y0 - margin, cull->x1 + margin, cull->y1 + margin};
  // Rows [first, last] of bands a dot touches, or first > last when it is culled or off the view.
  auto bandsOf = [&](int32_t i, int64_t& first, int64_t& last) {
    first = 1, last = 0;
    const double x = plan.dots.x[i], y = plan.dots.y[i];
    if (cull && (x < cull->x0 || x > cull->x1 || y < cull->y0 || y > cull->y1)) return;
    // Half extent in pixels. A rectangle's half diagonal is at most max(side) × √2/2 ≈ 0.707 ×
    // max, which stays under 0.75 × max. The 1.02 × cell term covers the line shape's length, and
    // 1.5 px is added as margin.
    const double half = 0.75 * std::max(plan.dots.size[i] * view.scale, 1.02 * cellPx) + 1.5;
    const double px = (x - view.offsetX) * view.scale, py = (y - view.offsetY) * view.scale;
    if (px + half < 0 || px - half > view.width || py + half < 0 || py - half > view.height) return;
    first = std::max<int64_t>(0, static_cast<int64_t>(std::floor((py - half) / bandRows_)));
    last = std::min<int64_t>(bands - 1, static_cast<int64_t>(std::floor((py + half) / bandRows_)));
  };
  // Counting sort: the first pass counts dots per band into bandStart_[b + 1], the prefix sum
  // turns counts into starts, and the second pass places dots. Within a band, dots stay in index
  // order.
  bandStart_.assign(static_cast<size_t>(bands + 1), 0);
  int64_t first = 0, last = 0;
  for (int32_t i = 0; i < plan.dotCount; ++i) {
    bandsOf(i, first, last);
    for (int64_t b = first; b <= last; ++b) ++bandStart_[b + 1];
  }
  for (int64_t b = 0; b < bands; ++b) bandStart_[b + 1] += bandStart_[b];
  bandDots_.resize(static_cast<size_t>(bandStart_[bands]));
  std::vector<int64_t> fill(bandStart_.begin(), bandStart_.end() - 1);
  for (int32_t i = 0; i < plan.dotCount; ++i) {
    bandsOf(i, first, last);
    for (int64_t b = first; b <= last; ++b) bandDots_[fill[b]++] = i;
  }
}

// Adds one dot's outline to path_ in pixel coordinates. Circles have radius d/2. The other shapes
// are rectangles along the screen angle, with a side of d. A line's other side is 1.02 cells, so
// neighbouring lines overlap.
void PlanPainter::addDot(int32_t i) {
  const double s = view_.scale;
  const double cx = (plan_.dots.x[i] - view_.offsetX) * s, cy = (plan_.dots.y[i] - view_.offsetY) * s;
  const double d = plan_.dots.size[i] * s;
  if (plan_.shape == DotShape::circle) {
    path_.addCircle(cx, cy, d / 2);
    return;
  }
  double ux = cosA_, uy = sinA_;
  if (plan_.shape == DotShape::diamond) {  // the square turned a further 45°
    const double h = std::numbers::sqrt2 / 2;
    // Rotating (cos t, sin t) by 45° gives ((cos t − sin t)/√2, (sin t + cos t)/√2).
    ux = (cosA_ - sinA_) * h, uy = (sinA_ + cosA_) * h;
  }
  const double wx = -uy, wy = ux;
  const double ha = plan_.shape == DotShape::line ? 1.02 * plan_.dots.cellCm * s / 2 : d / 2;
  const double hb = d / 2;
  const PointD corners[4] = {{cx - ha * ux - hb * wx, cy - ha * uy - hb * wy},
                             {cx + ha * ux - hb * wx, cy + ha * uy - hb * wy},
                             {cx + ha * ux + hb * wx, cy + ha * uy + hb * wy},
                             {cx - ha * ux + hb * wx, cy - ha * uy + hb * wy}};
  path_.addPolygon(corners);
}

// Gives the art rectangle in pixels. With wholePixelArt, each edge is rounded on its own, to a
// size of at least 1 px. With zero offset the right edge matches exportSize's rounding: 2.5 cm at
// 300 DPI is 295.28 px, which becomes 295.
RectD PlanPainter::artRect() const {
  const double x0 = -view_.offsetX * view_.scale, y0 = -view_.offsetY * view_.scale;
  const double x1 = x0 + plan_.widthCm * view_.scale, y1 = y0 + plan_.heightCm * view_.scale;
  if (!view_.wholePixelArt) return {x0, y0, x1 - x0, y1 - y0};
  const auto snap = [](double v) { return std::floor(v + 0.5); };
  return {snap(x0), snap(y0), std::max(1.0, snap(x1) - snap(x0)), std::max(1.0, snap(y1) - snap(y0))};
}

void PlanPainter::paintLayered(const Surface& band) {
  const size_t bytes = static_cast<size_t>(band.width) * band.height * 4;
  // Both scratch buffers are cleared for each band, so no earlier band's pixels carry over.
  scratch_.assign(bytes, 0);
  scratchSupport_.assign(bytes, 0);
  const int64_t stride = int64_t{band.width} * 4;
  const Surface scratch{scratch_.data(), band.width, band.height, stride, band.firstRow};
  const Surface support{scratchSupport_.data(), band.width, band.height, stride, band.firstRow};
  const RectD art = artRect();
  drawImage(scratch, plan_.raster.view(), art);
  const int64_t b = band.firstRow / bandRows_;
  if (!bandStart_.empty() && b >= 0 && b + 1 < static_cast<int64_t>(bandStart_.size())) {
    order_.clear();
    // Sorting the (group, dot) pairs makes each colour group contiguous, so each fill can use a
    // single colour.
    for (int64_t k = bandStart_[b]; k < bandStart_[b + 1]; ++k) order_.emplace_back(group_[bandDots_[k]], bandDots_[k]);
    std::sort(order_.begin(), order_.end());
    // Paths are flushed after 25000 circles or 500 polygons, and at the end of every group.
    const int32_t perPath = plan_.shape == DotShape::circle ? 25000 : 500;
    path_.rewind();
    int32_t inPath = 0;
    for (size_t k = 0; k < order_.size(); ++k) {
      addDot(order_[k].second);
      const bool last = k + 1 == order_.size() || order_[k + 1].first != order_[k].first;
      if (++inPath == perPath || last) {
        rasterizer_.fill(path_, groupColour_[order_[k].first], scratch);
        path_.rewind();
        inPath = 0;
      }
    }
  }
  drawImage(support, supportRgba_.view(), art);
  for (int32_t y = 0; y < band.height; ++y) {
    uint8_t* from = scratch.row(y);
    const uint8_t* keep = support.row(y);
    uint8_t* to = band.row(y);
    for (int32_t x = 0; x < band.width; ++x) {
      // Rounds the product of the two alphas, e.g. 255 × 128 gives (32640 + 127) / 255 = 128. Zero
      // results are skipped, which leaves the target untouched.
      const uint8_t a = static_cast<uint8_t>((from[4 * x + 3] * keep[4 * x + 3] + 127) / 255);
      if (a > 0) blendOver(to + 4 * x, {from[4 * x], from[4 * x + 1], from[4 * x + 2], a}, 1.0f);
    }
  }
}

void PlanPainter::paint(const Surface& band) {
  if (plan_.kind == PlanKind::selective || plan_.kind == PlanKind::remove) {
    paintLayered(band);
    return;
  }
  if (plan_.kind == PlanKind::black || plan_.kind == PlanKind::original) {  // the plan's raster over the art
    drawImage(band, plan_.raster.view(), artRect());
    return;
  }
  if (plan_.kind != PlanKind::dots || bandStart_.empty()) return;
  const int64_t b = band.firstRow / bandRows_;
  if (b < 0 || b + 1 >= static_cast<int64_t>(bandStart_.size())) return;
  // Without per-dot colours, the whole band goes into one path and one fill with the plan's ink,
  // or with a default Rgb8 when no ink is set. Otherwise each dot is filled on its own.
  const bool oneInk = plan_.dots.rgb.empty();
  const Rgb8 ink = plan_.ink.value_or(Rgb8{});
  path_.rewind();
  for (int64_t k = bandStart_[b]; k < bandStart_[b + 1]; ++k) {
    const int32_t i = bandDots_[k];
    addDot(i);
    if (!oneInk) {
      const uint8_t* c = &plan_.dots.rgb[3 * static_cast<size_t>(i)];
      rasterizer_.fill(path_, {c[0], c[1], c[2], 255}, band);
      path_.rewind();
    }
  }
  if (oneInk) rasterizer_.fill(path_, {ink.r, ink.g, ink.b, 255}, band);
}

void paintPlan(const HalftonePlan& plan, const PaintView& view, const Surface& target) {
  // Bands keep the rasteriser's scratch small and in cache; they never change a pixel.
  constexpr int32_t kBandRows = 64;
  // Bands start at 0, 64, 128 and so on, matching the painter's bandRows. The last band may be
  // shorter.
  PlanPainter painter(plan, view, kBandRows);
  for (int32_t top = 0; top < target.height; top += kBandRows)
    painter.paint({target.row(top), target.width, std::min(kBandRows, target.height - top), target.strideBytes, top});
}

}  // namespace kp
