/*
 * Gives each pixel of a rectangle its final colour and alpha. A defringe of 0 copies the source
 * colours with the given alpha. Otherwise the code crops a region grown by edgeColourReach, with
 * its top-left on the picture's colour grid, so cell means, and so the bytes, match whatever
 * rectangle is asked for. Matte patches are then blended in. Pixels near a keyed-colour removal
 * are unmixed against the key, using their opaque neighbours or the interior's local mean, which
 * may lower their alpha. Without patches, a second pass tints the remaining edge pixels towards
 * the artwork's local colour. Every decision reads a copy of the uncorrected alpha.
 */
#include "engine/cutout/edge_colour.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/mask_morphology.h"

namespace kp {
namespace {

struct Colour {
  double r = 0, g = 0, b = 0;
};

// Mean colour of the marked pixels around each cell (box of `radius` cells), on cells of `cell` px.
// The summed-area table is uint32 and wraps: a window's sum (at most (2r + 1)² cells of 255 × cell²)
// stays far below 2^32, and modular differences give it exactly.
class ColourField {
 public:
  // Adds each marked pixel's colour and a count into its cell, builds a summed-area table over the
  // cells, then takes each cell's window mean. A cell is absent when its window holds fewer marked
  // pixels than 2% of one cell's area; with 8-px cells that means fewer than 2.
  ColourField(const std::vector<uint8_t>& marked, const std::vector<uint8_t>& rgb, int32_t w, int32_t h, int32_t cell,
              int32_t radius)
      : cell_(cell), cw_((w + cell - 1) / cell), ch_((h + cell - 1) / cell) {
    const int64_t sw = cw_ + 1;
    // Four channels per entry, with an extra zero row and column so window sums need no edge
    // cases.
    std::vector<uint32_t> sum(static_cast<size_t>(4 * sw * (ch_ + 1)), 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        if (!marked[i]) continue;
        uint32_t* c = &sum[4 * ((y / cell + 1) * sw + x / cell + 1)];
        c[0] += rgb[3 * i], c[1] += rgb[3 * i + 1], c[2] += rgb[3 * i + 2], c[3] += 1;
      }
    for (int64_t cy = 1; cy <= ch_; ++cy)
      for (int64_t cx = 1; cx <= cw_; ++cx)
        for (int k = 0; k < 4; ++k)
          sum[4 * (cy * sw + cx) + k] += sum[4 * ((cy - 1) * sw + cx) + k] + sum[4 * (cy * sw + cx - 1) + k] - sum[4 * ((cy - 1) * sw + cx - 1) + k];
    cells_.resize(static_cast<size_t>(int64_t{cw_} * ch_));
    const double minCount = 0.02 * cell * cell;
    for (int32_t cy = 0; cy < ch_; ++cy)
      for (int32_t cx = 0; cx < cw_; ++cx) {
        const int64_t x0 = std::max(0, cx - radius), x1 = std::min(cw_, cx + radius + 1);
        const int64_t y0 = std::max(0, cy - radius), y1 = std::min(ch_, cy + radius + 1);
        uint32_t s[4];
        for (int k = 0; k < 4; ++k)
          s[k] = sum[4 * (y1 * sw + x1) + k] - sum[4 * (y0 * sw + x1) + k] - sum[4 * (y1 * sw + x0) + k] + sum[4 * (y0 * sw + x0) + k];
        if (s[3] > 0 && s[3] >= minCount)
          cells_[int64_t{cy} * cw_ + cx] = {float(double(s[0]) / s[3]), float(double(s[1]) / s[3]), float(double(s[2]) / s[3]), true};
      }
  }
  [[nodiscard]] std::optional<Colour> at(int32_t x, int32_t y) const {
    // Looks up the cell containing the crop pixel, so x and y must lie inside the crop.
    const Cell& c = cells_[int64_t{y / cell_} * cw_ + x / cell_];
    if (!c.present) return std::nullopt;
    return Colour{c.r, c.g, c.b};
  }

 private:
  struct Cell {
    float r = 0, g = 0, b = 0;
    bool present = false;
  };
  int32_t cell_, cw_, ch_;
  std::vector<Cell> cells_;
};

// Where p lies on the segment from k to l: z (0..1) and the distance off the segment.
struct Mix {
  double z = 0, residual = 0;
  bool valid = false;  // k and l far enough apart to tell
};

// Projects p onto the segment from k to l. For example, with k white, l black and p at 128 grey, z
// = 97155 / 195075 ≈ 0.498 and the residual is 0. Ends closer than 30 apart (n2 < 900) are too
// close to tell apart and give an invalid mix.
Mix mixOf(Colour p, Colour k, Colour l) {
  const double dr = l.r - k.r, dg = l.g - k.g, db = l.b - k.b, n2 = dr * dr + dg * dg + db * db;
  if (n2 < 900) return {};
  const double z = std::clamp(((p.r - k.r) * dr + (p.g - k.g) * dg + (p.b - k.b) * db) / n2, 0.0, 1.0);
  const double er = p.r - k.r - z * dr, eg = p.g - k.g - z * dg, eb = p.b - k.b - z * db;
  return {z, std::sqrt(er * er + eg * eg + eb * eb), true};
}

// Rounds half up and clamps to 0–255.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp<double>(std::floor(v + 0.5), 0, 255)); }

int32_t roundi(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// Pixels covered by a window of radius r in cells of g, plus one cell, never fewer than 3 cells.
// For r = 8 and g = 4: max(2, 3) + 1 = 4 cells, which is 16 px.
int32_t cellSpan(double r, int32_t g) { return (std::max(2, roundi(r / g) + 1) + 1) * g; }

// Copies `rect` out of the crop (w wide, its top-left at cx0, cy0).
void writeRect(PixelRect rect, uint8_t* out, int64_t outStride, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& a,
               int32_t w, int32_t cx0, int32_t cy0) {
  for (int32_t y = 0; y < rect.h; ++y) {
    uint8_t* o = out + y * outStride;
    for (int32_t i = 0; i < rect.w; ++i) {
      // Maps picture coordinates back into the crop.
      const int64_t k = int64_t{rect.y + y - cy0} * w + (rect.x + i - cx0);
      o[4 * i] = rgb[3 * k], o[4 * i + 1] = rgb[3 * k + 1], o[4 * i + 2] = rgb[3 * k + 2], o[4 * i + 3] = a[k];
    }
  }
}

constexpr int32_t kLocalRadius = 2;  // opaque neighbours searched for an edge pixel's own colour
// A pixel farther than this from the segment between key and candidate is not read as a mix of the
// two.
constexpr double kMaxResidual = 45;

}  // namespace

// The farthest any stage below reads: the removal growth t, the interior erosion plus its field's
// span, and the artwork erosion plus its span. Grid alignment and the local window are added on
// top. For u = 1 and g = 4 the three terms are 4, 21 and 14, so the reach is 21 + 8 + 2 + 2 = 33.
int32_t edgeColourReach(double u, int32_t g) {
  const int32_t t = std::max(4, roundi(4 * u));
  const double m = std::max({double(t), t + 1.0 + cellSpan(2.0 * t, g), std::max(1, roundi(2 * u)) + double(cellSpan(3 * u, g))});
  return static_cast<int32_t>(std::ceil(m)) + 2 * g + 2 + kLocalRadius;
}

void renderEdgeColours(const EdgeColourInput& in, PixelRect rect, uint8_t* out, int64_t outStride) {
  const int32_t W = in.source.width, H = in.source.height;
  const int32_t g = colourCell(W, H);
  // Defringe 0–100 becomes a strength x of 0–1 for every correction.
  const double x = std::clamp(in.defringe, 0.0, 100.0) / 100;
  if (x == 0) {
    for (int32_t y = 0; y < rect.h; ++y) {
      const uint8_t* s = in.source.pixel(rect.x, rect.y + y);
      uint8_t* o = out + y * outStride;
      for (int32_t i = 0; i < rect.w; ++i)
        o[4 * i] = s[4 * i], o[4 * i + 1] = s[4 * i + 1], o[4 * i + 2] = s[4 * i + 2],
        o[4 * i + 3] = in.alpha[int64_t{rect.y + y} * W + rect.x + i];
    }
    return;
  }
  // The grown crop, its top-left on the colour grid of the whole picture.
  const int32_t reach = edgeColourReach(in.u, g);
  int32_t cx0 = std::max(0, rect.x - reach), cy0 = std::max(0, rect.y - reach);
  // Snapping the crop down to the grid makes its cells coincide with the whole picture's cells.
  cx0 -= cx0 % g, cy0 -= cy0 % g;
  const int32_t cx1 = std::min(W, rect.x + rect.w + reach), cy1 = std::min(H, rect.y + rect.h + reach);
  const int32_t w = cx1 - cx0, h = cy1 - cy0;
  const int64_t n = int64_t{w} * h;
  // done marks pixels a patch or the keyed pass has settled, so the last pass leaves them alone.
  std::vector<uint8_t> a(static_cast<size_t>(n)), rgb(static_cast<size_t>(3 * n)), done(static_cast<size_t>(n), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = in.source.pixel(cx0, cy0 + y);
    for (int32_t i = 0; i < w; ++i) {
      const int64_t k = int64_t{y} * w + i;
      a[k] = in.alpha[int64_t{cy0 + y} * W + cx0 + i];
      rgb[3 * k] = s[4 * i], rgb[3 * k + 1] = s[4 * i + 1], rgb[3 * k + 2] = s[4 * i + 2];
    }
  }
  auto pixel = [&](int64_t k) { return Colour{double(rgb[3 * k]), double(rgb[3 * k + 1]), double(rgb[3 * k + 2])}; };
  auto nearestKeyed = [&](Colour p) {
    Colour best{};
    double bestD = -1;
    for (const Rgb8 c : in.keyed) {
      const double d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
      if (bestD < 0 || d < bestD) bestD = d, best = {double(c.r), double(c.g), double(c.b)};
    }
    return best;
  };
  auto setRgb = [&](int64_t k, Colour c) { rgb[3 * k] = toByte(c.r), rgb[3 * k + 1] = toByte(c.g), rgb[3 * k + 2] = toByte(c.b); };
  const std::vector<uint8_t> original = a;  // the decisions read the alpha before any correction

  // The matte's corrected colours, each entry from the picture's own colour (later entries win).
  const double towards = std::min(1.0, in.defringe / 50);
  for (const MattePatch* patch : in.patches)
    for (size_t e = 0; e < patch->band.size(); ++e) {
      // Band entries are flat indices into the whole picture. Entries outside the crop are
      // skipped.
      const int32_t px = static_cast<int32_t>(patch->band[e] % W) - cx0, py = static_cast<int32_t>(patch->band[e] / W) - cy0;
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const int64_t k = int64_t{py} * w + px;
      const uint8_t* s = in.source.pixel(cx0 + px, cy0 + py);
      const uint8_t* c = &patch->rgb[3 * e];
      // Blends from the source pixel rather than the current value, so a later patch replaces an
      // earlier one outright.
      setRgb(k, {s[0] + (c[0] - s[0]) * towards, s[1] + (c[1] - s[1]) * towards, s[2] + (c[2] - s[2]) * towards});
      done[k] = 1;
    }

  if (!in.keyed.empty()) {
    const int32_t t = std::max(4, roundi(4 * in.u));
    std::vector<uint8_t> nearRemoved(static_cast<size_t>(n)), sure(static_cast<size_t>(n));
    // nearRemoved starts as alpha below 128, and sure starts as alpha of at least 250.
    for (int64_t k = 0; k < n; ++k) nearRemoved[k] = original[k] < 128 ? 255 : 0, sure[k] = original[k] >= 250 ? 255 : 0;
    dilateInPlace(nearRemoved, w, h, t);
    // Pixels within t of a removal become candidates. The interior is shrunk by t + 1 so its mean
    // stays clear of mixed pixels.
    erodeInPlace(sure, w, h, t + 1);
    const ColourField interior(sure, rgb, w, h, g, std::max(2, roundi(2.0 * t / g) + 1));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t i = 0; i < w; ++i) {
        const int64_t k = int64_t{y} * w + i;
        // Only visible pixels near a removed area are unmixed.
        if (original[k] == 0 || !nearRemoved[k]) continue;
        const Colour p = pixel(k), key = nearestKeyed(p);
        // Candidates for the artwork's colour: the opaque neighbours (thin outlines and small
        // lettering have no interior) and the interior's local mean. A colour removal leaves its
        // anti-aliased pixels opaque, so a neighbour may itself be a mix: the candidate that explains
        // the pixel as the strongest mix (smallest z) wins, a residual counting against it.
        Mix best;
        Colour f{};
        auto score = [](const Mix& m) { return m.z + m.residual / 100; };
        auto consider = [&](Colour c) {
          const Mix m = mixOf(p, key, c);
          if (m.valid && m.residual <= kMaxResidual && (!best.valid || score(m) < score(best))) best = m, f = c;
        };
        bool touchesRemoved = false;
        for (int32_t dy = -kLocalRadius; dy <= kLocalRadius; ++dy)
          for (int32_t dx = -kLocalRadius; dx <= kLocalRadius; ++dx) {
            const int32_t yy = y + dy, xx = i + dx;
            if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
            touchesRemoved |= original[int64_t{yy} * w + xx] < 128;
          }
        // Opaque neighbours count only when the 5 × 5 window also touches a removed pixel.
        if (touchesRemoved)
          for (int32_t dy = -kLocalRadius; dy <= kLocalRadius; ++dy)
            for (int32_t dx = -kLocalRadius; dx <= kLocalRadius; ++dx) {
              const int32_t yy = y + dy, xx = i + dx;
              if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
              const int64_t q = int64_t{yy} * w + xx;
              if (original[q] >= 250) consider(pixel(q));
            }
        if (const auto l = interior.at(i, y)) consider(*l);
        // A pixel with no usable candidate is left for the last pass.
        if (!best.valid) continue;
        done[k] = 1;
        // A pixel that is almost all artwork counts as settled but is left unchanged.
        if (best.z >= 0.98) continue;
        const double alpha = a[k];
        // Alpha is lowered towards 255z by the strength x. With alpha 255, z 0.4 and x 1, it
        // becomes 102.
        a[k] = toByte(alpha + (std::min(alpha, 255 * best.z) - alpha) * x);
        setRgb(k, {p.r + (f.r - p.r) * x, p.g + (f.g - p.g) * x, p.b + (f.b - p.b) * x});
      }
  }

  // When matte patches are present, the last pass is skipped.
  if (!in.patches.empty()) {
    writeRect(rect, out, outStride, rgb, a, w, cx0, cy0);
    return;
  }
  // Other edge pixels: only those that are a mix of the removed background and the artwork.
  std::vector<uint8_t> interiorMask(static_cast<size_t>(n)), removed(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) interiorMask[k] = original[k] >= 250 ? 255 : 0, removed[k] = original[k] < 128;
  // The artwork interior is opaque pixels eroded by round(2u), at least 1 px.
  erodeInPlace(interiorMask, w, h, std::max(1, roundi(2 * in.u)));
  const int32_t radius = std::max(2, roundi(3 * in.u / g) + 1);
  const ColourField artwork(interiorMask, rgb, w, h, g, radius);
  std::optional<ColourField> background;
  // Without keyed colours the background is the local mean of removed pixels; with them it is the
  // nearest keyed colour.
  if (in.keyed.empty()) background.emplace(removed, rgb, w, h, g, radius);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t i = 0; i < w; ++i) {
      const int64_t k = int64_t{y} * w + i;
      // Skips transparent pixels, the interior and pixels already settled.
      if (original[k] == 0 || interiorMask[k] || done[k]) continue;
      const auto fa = artwork.at(i, y);
      if (!fa) continue;
      const Colour p = pixel(k);
      Colour key;
      if (background) {
        const auto b = background->at(i, y);
        if (!b) continue;
        key = *b;
      } else {
        key = nearestKeyed(p);
      }
      const Mix m = mixOf(p, key, *fa);
      if (!m.valid || m.residual > kMaxResidual || m.z >= 0.98) continue;
      // Semi-transparent pixels are tinted more strongly: at alpha 200, s = x × (2 × 0.216 + 0.25)
      // ≈ 0.68x. Opaque edge pixels get 0.7x.
      const double s = x * (a[k] < 250 ? std::min(1.0, 2 * (1 - a[k] / 255.0) + 0.25) : 0.7);
      setRgb(k, {p.r + (fa->r - p.r) * s, p.g + (fa->g - p.g) * s, p.b + (fa->b - p.b) * s});
    }

  writeRect(rect, out, outStride, rgb, a, w, cx0, cy0);
}

}  // namespace kp
