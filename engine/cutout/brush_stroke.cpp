/*
 * Paints brush strokes into an alpha mask. A stroke's points, normalised to `frame`, become pixel
 * dab centres spaced along each segment. Each dab's falloff is read from a table indexed by four
 * times the squared distance, so stamping takes no square roots. Coverage keeps the maximum over
 * dabs, so overlaps never build up, and is then mixed into the mask: erase scales alpha down,
 * while the other mode moves it toward `ownAlpha`. applyStrokesInPlace does this per stroke in a
 * box-sized buffer, and stampStroke with applyCoverage splits it over a whole-picture buffer.
 */
#include "engine/cutout/brush_stroke.h"

#include <algorithm>
#include <cmath>

namespace kp {
namespace {

struct DabProfile {
  double radius = 0;
  std::vector<uint8_t> byQuarterSquare;  // indexed by floor(4 d²)
};

// Hardness sets the flat inner part. Capping it at 0.999 keeps inner below radius, so the
// smoothstep span never collapses.
DabProfile dabProfile(double radius, double hardness) {
  const double inner = radius * std::clamp(hardness, 0.0, 0.999);
  // ceil(4r²) + 2 entries cover every index up to 4r²; for example, radius 3 gives 38. Entry k
  // holds the value at distance sqrt(k/4).
  DabProfile p{radius, std::vector<uint8_t>(static_cast<size_t>(std::ceil(4 * radius * radius)) + 2)};
  for (size_t k = 0; k < p.byQuarterSquare.size(); ++k) {
    const double r = std::sqrt(k / 4.0);
    // Full inside inner and zero from radius on, with a smoothstep fall in between.
    const double v = r <= inner ? 1 : r >= radius ? 0 : 1 - smoothstep(inner, radius, r);
    p.byQuarterSquare[k] = static_cast<uint8_t>(roundHalfUp(255 * v));
  }
  return p;
}

// The pixel box [x0, x1) × [y0, y1) a coverage buffer spans.
struct Box {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] int32_t width() const { return x1 - x0; }
};

struct Dabs {
  DabProfile profile;
  std::vector<std::pair<double, double>> centres;
};

// The dabs of the points from `from` on, in pixels of the picture.
Dabs strokeDabs(const BrushStroke& s, size_t from, int32_t w, int32_t h, const NormRect& frame) {
  // Pixels per frame unit, taking the larger axis. The radius is at least half a pixel, and the
  // spacing is at least 0.75 pixel or 22 % of the radius, so radius 10 gives 2.2.
  const double scale = std::max(w / frame.w, h / frame.h);
  const double radius = std::max(0.5, s.size * scale / 2);
  const double spacing = std::max(0.75, 0.22 * radius);
  Dabs d{dabProfile(radius, s.hardness), {}};
  auto point = [&](size_t i) {
    return std::pair{(s.pts[2 * i] - frame.x) / frame.w * w, (s.pts[2 * i + 1] - frame.y) / frame.h * h};
  };
  // When from > 0, the segment leading into point `from` is drawn, but the dab at point from - 1
  // is not added again.
  if (from == 0 && s.pts.size() >= 2) d.centres.push_back(point(0));
  for (size_t i = std::max<size_t>(1, from); 2 * i + 1 < s.pts.size(); ++i) {
    const auto [ax, ay] = point(i - 1);
    const auto [bx, by] = point(i);
    const double len = std::hypot(bx - ax, by - ay);
    const int64_t steps = static_cast<int64_t>(std::floor(len / spacing));
    // Dabs fall at each whole multiple of spacing, then one at the end point. For example, length
    // 5 with spacing 2.2 gives dabs at 2.2, 4.4 and 5; a zero-length segment adds only its end.
    for (int64_t k = 1; k <= steps && len > 0; ++k) d.centres.emplace_back(ax + (bx - ax) * k * spacing / len, ay + (by - ay) * k * spacing / len);
    d.centres.emplace_back(bx, by);
  }
  return d;
}

// The box the dabs cover, clamped to the picture (empty when there are none).
Box dabBox(const Dabs& d, int32_t w, int32_t h) {
  const double radius = d.profile.radius;
  // The box starts inverted, so with no centres it stays empty; x1 and y1 are exclusive, hence the
  // + 1.
  Box box{w, h, 0, 0};
  for (const auto& [cx, cy] : d.centres) {
    box.x0 = std::min(box.x0, static_cast<int32_t>(std::max(0.0, std::floor(cx - radius))));
    box.y0 = std::min(box.y0, static_cast<int32_t>(std::max(0.0, std::floor(cy - radius))));
    box.x1 = std::max(box.x1, static_cast<int32_t>(std::min<double>(w, std::ceil(cx + radius) + 1)));
    box.y1 = std::max(box.y1, static_cast<int32_t>(std::min<double>(h, std::ceil(cy + radius) + 1)));
  }
  return box;
}

// Stamps the dabs into `coverage`, which spans `window`; only pixels inside `clip` are touched.
void stampDabs(std::span<uint8_t> coverage, const Box& window, const Box& clip, const Dabs& d) {
  const double radius = d.profile.radius;
  const auto& table = d.profile.byQuarterSquare;
  for (const auto& [cx, cy] : d.centres) {
    // The rows and columns one dab can reach, cut to `clip`, which may be smaller than the
    // buffer's `window`.
    const int32_t ya = std::max(clip.y0, static_cast<int32_t>(std::floor(cy - radius)));
    const int32_t yb = std::min(clip.y1 - 1, static_cast<int32_t>(std::ceil(cy + radius)));
    const int32_t xa = std::max(clip.x0, static_cast<int32_t>(std::floor(cx - radius)));
    const int32_t xb = std::min(clip.x1 - 1, static_cast<int32_t>(std::ceil(cx + radius)));
    for (int32_t y = ya; y <= yb; ++y)
      for (int32_t x = xa; x <= xb; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // Measured from the pixel centre. An index past the table lies outside the radius and is
        // skipped.
        const double k = std::floor(4 * (dx * dx + dy * dy));
        if (k >= static_cast<double>(table.size())) continue;
        uint8_t& c = coverage[static_cast<size_t>(int64_t{y - window.y0} * window.width() + (x - window.x0))];
        // Maximum, not sum, so overlapping dabs never exceed the profile.
        c = std::max(c, table[static_cast<size_t>(k)]);
      }
  }
}

uint8_t mixed(uint8_t before, uint8_t own, uint8_t c, StrokeMode mode, double opacity) {
  // v is the coverage fraction times opacity; erase gives a(1 - v), otherwise a moves toward own.
  // For example, a = 200, c = 255 and opacity 0.5 give 100 for erase, and 227.5 toward own 255,
  // rounded by roundHalfUp.
  const double v = c / 255.0 * opacity;
  const double a = before;
  return static_cast<uint8_t>(roundHalfUp(mode == StrokeMode::erase ? a * (1 - v) : a + (own - a) * v));
}

}  // namespace

void applyStrokesInPlace(std::vector<uint8_t>& mask, std::span<const uint8_t> ownAlpha, int32_t w, int32_t h,
                         const NormRect& frame, const std::vector<BrushStroke>& strokes) {
  std::vector<uint8_t> coverage;
  for (const BrushStroke& s : strokes) {
    // A stroke needs at least one x, y pair.
    if (s.pts.size() < 2) continue;
    const Dabs dabs = strokeDabs(s, 0, w, h, frame);
    const Box box = dabBox(dabs, w, h);
    if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;
    // Each stroke gets a fresh zeroed buffer the size of its box. Strokes apply in order, each
    // reading the mask the previous one left.
    coverage.assign(static_cast<size_t>(int64_t{box.width()} * (box.y1 - box.y0)), 0);
    stampDabs(coverage, box, box, dabs);
    const double opacity = std::clamp(s.opacity, 0.0, 1.0);
    for (int32_t y = box.y0; y < box.y1; ++y)
      for (int32_t x = box.x0; x < box.x1; ++x) {
        const uint8_t c = coverage[static_cast<size_t>(int64_t{y - box.y0} * box.width() + (x - box.x0))];
        // Zero coverage leaves the mask untouched.
        if (c == 0) continue;
        const int64_t i = int64_t{y} * w + x;
        mask[i] = mixed(mask[i], ownAlpha[i], c, s.mode, opacity);
      }
  }
}

// Here coverage spans the whole w×h picture and is not cleared, so repeated calls combine by
// maximum. Only the dab box is touched, and that box is returned (empty when there are no dabs).
PixelRect stampStroke(std::span<uint8_t> coverage, int32_t w, int32_t h, const NormRect& frame, const BrushStroke& s,
                      size_t from) {
  const Dabs dabs = strokeDabs(s, from, w, h, frame);
  const Box box = dabBox(dabs, w, h);
  if (box.x1 <= box.x0 || box.y1 <= box.y0) return {};
  stampDabs(coverage, Box{0, 0, w, h}, box, dabs);
  return {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
}

// Within `rect`, out receives before mixed with the coverage where coverage is nonzero, and before
// unchanged elsewhere; pixels outside `rect` are not written.
void applyCoverage(std::span<const uint8_t> before, std::span<uint8_t> out, std::span<const uint8_t> ownAlpha,
                   std::span<const uint8_t> coverage, int32_t w, PixelRect rect, StrokeMode mode, double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  for (int32_t y = rect.y; y < rect.y + rect.h; ++y)
    for (int32_t x = rect.x; x < rect.x + rect.w; ++x) {
      const auto i = static_cast<size_t>(int64_t{y} * w + x);
      out[i] = coverage[i] ? mixed(before[i], ownAlpha[i], coverage[i], mode, opacity) : before[i];
    }
}

}  // namespace kp
