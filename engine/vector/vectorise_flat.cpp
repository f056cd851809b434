/*
 * Labels a logo's pixels with palette colours and traces them as stacked contour layers.
 * labelFlatColors block-samples or copies the source, bleeds it and smooths it when its tightShare
 * is below 0.95. assignLabels then labels each pixel with a nearest colour, a mix for
 * semi-transparent and uncertain edge pixels, and a lone-pixel clean-up. The label image is
 * enlarged by an integer factor using Catmull-Rom weighted votes. traceFlatLayers ranks colours by
 * pixel count and traces, for each rank, the mask of that colour and every rarer one. Label K, the
 * palette size, means transparent throughout.
 */
#include "engine/vector/vectorise_flat.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/error.h"
#include "engine/imaging/block_grid.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/float_map.h"
#include "engine/vector/vectorise_prepare.h"

namespace kp {
namespace {

// Marks a PixelLabel with no secondary label.
constexpr uint16_t kNone = 0xffff;

// One pixel's labelling: `primary` alone, or blended with `secondary` at weight `mix`. `settled`
// pixels are the only ones used as seeds when unsure pixels are reconsidered.
struct PixelLabel {
  uint16_t primary = 0, secondary = kNone;
  float mix = 0;  // weight of the secondary label
  bool settled = false;
};

// Squared RGB distance; at most 3·255² = 195,075, well within int32.
int32_t distance2(const uint8_t* p, Rgb8 c) {
  const int32_t dr = p[0] - c.r, dg = p[1] - c.g, db = p[2] - c.b;
  return dr * dr + dg * dg + db * db;
}

// Squared distance from `p` to the segment a-b and its parameter.
double segmentDistance2(const uint8_t* p, Rgb8 a, Rgb8 b, double& t) {
  const double ux = b.r - a.r, uy = b.g - a.g, uz = b.b - a.b;
  const double len2 = ux * ux + uy * uy + uz * uz;
  t = len2 > 0 ? std::clamp(((p[0] - a.r) * ux + (p[1] - a.g) * uy + (p[2] - a.b) * uz) / len2, 0.0, 1.0) : 0;
  const double dx = p[0] - (a.r + t * ux), dy = p[1] - (a.g + t * uy), dz = p[2] - (a.b + t * uz);
  return dx * dx + dy * dy + dz * dz;
}

std::vector<PixelLabel> assignLabels(const Raster& img, const std::vector<Rgb8>& palette) {
  const int32_t w = img.width, h = img.height;
  const uint16_t K = static_cast<uint16_t>(palette.size());
  std::vector<PixelLabel> labels(static_cast<size_t>(int64_t{w} * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = img.pixel(x, y);
      PixelLabel& l = labels[static_cast<size_t>(int64_t{y} * w + x)];
      // Nearly transparent pixels get the transparent label K and count as settled, but the seed
      // search below skips label K.
      if (p[3] < 16) {
        l = {K, kNone, 0, true};
        continue;
      }
      int32_t best = 0, bestD = distance2(p, palette[0]);
      for (size_t k = 1; k < palette.size(); ++k) {
        const int32_t d = distance2(p, palette[k]);
        if (d < bestD) best = static_cast<int32_t>(k), bestD = d;
      }
      l.primary = static_cast<uint16_t>(best);
      // Alpha 16–239 mixes the nearest colour with transparency: alpha 191 gives mix ≈ 0.25.
      // Opaque pixels are settled only within a squared distance of 400, such as 20 off in one
      // channel.
      if (p[3] < 240) l.secondary = K, l.mix = static_cast<float>(1 - p[3] / 255.0);
      else l.settled = bestD <= 400;
    }
  // Unsettled opaque pixels: the best single colour or mix of two among the settled labels nearby.
  std::vector<uint16_t> found;
  std::vector<PixelLabel> out(labels);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const PixelLabel& l = labels[static_cast<size_t>(int64_t{y} * w + x)];
      // Reads the first-pass labels and writes to `out`, so a pixel relabelled here never seeds
      // its neighbours in the same pass. Semi-transparent pixels keep their mix.
      if (l.settled || l.secondary != kNone) continue;
      found.clear();
      // A 5×5 window, clipped at the image edges, supplies the distinct settled colours.
      for (int32_t ny = std::max(0, y - 2); ny <= std::min(h - 1, y + 2); ++ny)
        for (int32_t nx = std::max(0, x - 2); nx <= std::min(w - 1, x + 2); ++nx) {
          const PixelLabel& n = labels[static_cast<size_t>(int64_t{ny} * w + nx)];
          if (n.settled && n.primary != K && std::find(found.begin(), found.end(), n.primary) == found.end())
            found.push_back(n.primary);
        }
      // With no settled colour nearby, the pixel keeps its first-pass nearest colour, already
      // copied into `out`.
      if (found.empty()) continue;
      const uint8_t* p = img.pixel(x, y);
      PixelLabel& o = out[static_cast<size_t>(int64_t{y} * w + x)];
      // Each single colour and each pair's segment compete on squared distance. A pair wins only
      // when strictly closer, and t then becomes the weight of found[j].
      double bestD = distance2(p, palette[found[0]]);
      o.primary = found[0];
      for (size_t i = 0; i < found.size(); ++i) {
        const double d = distance2(p, palette[found[i]]);
        if (d < bestD) bestD = d, o.primary = found[i], o.secondary = kNone, o.mix = 0;
        for (size_t j = i + 1; j < found.size(); ++j) {
          // Equal colours would give a one-point segment no better than the single colour itself.
          if (palette[found[i]] == palette[found[j]]) continue;
          double t = 0;
          const double dm = segmentDistance2(p, palette[found[i]], palette[found[j]], t);
          if (dm < bestD) bestD = dm, o.primary = found[i], o.secondary = found[j], o.mix = static_cast<float>(t);
        }
      }
    }
  // Clean-up: a lone pixel whose label none of its 8 neighbours shares takes the label of at least 6.
  labels = out;
  // Only interior pixels are checked, so border pixels are never changed by this clean-up.
  for (int32_t y = 1; y + 1 < h; ++y)
    for (int32_t x = 1; x + 1 < w; ++x) {
      const PixelLabel& l = labels[static_cast<size_t>(int64_t{y} * w + x)];
      // Mixed pixels are left as they are; only single labels can be lone.
      if (l.secondary != kNone) continue;
      uint16_t seen[8];
      int32_t count = 0;
      bool same = false;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          const PixelLabel& n = labels[static_cast<size_t>(int64_t{y + dy} * w + x + dx)];
          // A neighbour's dominant label counts: its secondary when the mix exceeds 0.5, otherwise
          // its primary.
          const uint16_t v = n.secondary != kNone && n.mix > 0.5f ? n.secondary : n.primary;
          same = same || v == l.primary;
          seen[count++] = v;
        }
      if (same) continue;
      for (int32_t i = 0; i < 8; ++i)
        if (std::count(seen, seen + 8, seen[i]) >= 6) {
          out[static_cast<size_t>(int64_t{y} * w + x)].primary = seen[i];
          break;
        }
    }
  return out;
}

// The Catmull-Rom kernel is 1 at 0 and 0 at 1 and 2; at 0.5 it gives 0.1875 − 0.625 + 1 = 0.5625.
double catmullRom(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

}  // namespace

FlatLabels labelFlatColors(RasterView src, const std::vector<Rgb8>& palette, double tightShare, const VectorisePlan& plan) {
  // Rejected here, because assignLabels reads palette[0] for every opaque pixel.
  if (palette.empty()) throw UserError("A imagem não tem cores opacas para vetorizar.");
  const BlockGrid grid = findBlockGrid(src);
  // A detected block grid becomes one pixel per block; otherwise this is a same-size copy.
  Raster img = grid.size > 1 ? sampleBlocks(src, grid) : resampleRgba(src, src.width, src.height);
  bleedColorsInPlace(img);
  if (tightShare < 0.95) img = smoothPreservingEdges(img, 5, 24);
  const std::vector<PixelLabel> labels = assignLabels(img, palette);
  const int32_t w = img.width, h = img.height;
  const uint16_t K = static_cast<uint16_t>(palette.size());
  // The enlargement factor is the work size's long side over the label image's long side, rounded
  // and clamped to 1..8. For example, 1000 / 240 ≈ 4.17 gives 4.
  const int32_t u = std::max(1, std::min(8, static_cast<int32_t>(std::lround(
                                                static_cast<double>(std::max(plan.workWidth, plan.workHeight)) / std::max(w, h)))));
  FlatLabels out;
  out.width = w * u, out.height = h * u;
  out.palette = palette;
  out.labels.resize(static_cast<size_t>(checkedMul(out.width, out.height)));
  std::vector<double> votes(static_cast<size_t>(K) + 1);
  std::vector<int32_t> firstVote(static_cast<size_t>(K) + 1);
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) {
      // Maps the output pixel's centre into label coordinates: u = 4 and x = 5 give 5.5/4 − 0.5 =
      // 0.875, so the taps are columns −1..2, clamped to the image.
      const double sx = (x + 0.5) / u - 0.5, sy = (y + 0.5) / u - 0.5;
      const int32_t bx = static_cast<int32_t>(std::floor(sx)), by = static_cast<int32_t>(std::floor(sy));
      // At u = 1 each output pixel reads its own label alone, one tap with weight 1.
      const int32_t taps = u == 1 ? 1 : 4, first = u == 1 ? 0 : -1;
      auto tap = [&](int32_t i, int32_t j) -> const PixelLabel& {
        const int32_t tx = u == 1 ? x : bx + first + i, ty = u == 1 ? y : by + first + j;
        return labels[static_cast<size_t>(int64_t{std::clamp(ty, 0, h - 1)} * w + std::clamp(tx, 0, w - 1))];
      };
      // Inside one colour (every tap the same unmixed label) that label has every vote.
      const PixelLabel& corner = tap(0, 0);
      // The fast path: when all taps carry the same unmixed label, weighing is skipped.
      bool single = corner.secondary == kNone;
      for (int32_t j = 0; j < taps && single; ++j)
        for (int32_t i = 0; i < taps && single; ++i) single = tap(i, j).primary == corner.primary && tap(i, j).secondary == kNone;
      if (single) {
        out.labels[static_cast<size_t>(int64_t{y} * out.width + x)] = corner.primary;
        continue;
      }
      std::fill(votes.begin(), votes.end(), 0.0);
      std::fill(firstVote.begin(), firstVote.end(), -1);
      int32_t order = 0;
      auto vote = [&](uint16_t label, double v) {
        votes[label] += v;
        if (firstVote[label] < 0) firstVote[label] = order++;
      };
      for (int32_t j = 0; j < taps; ++j)
        for (int32_t i = 0; i < taps; ++i) {
          const int32_t tx = u == 1 ? x : bx + first + i, ty = u == 1 ? y : by + first + j;
          const double wx = u == 1 ? 1 : catmullRom(sx - tx), wy = u == 1 ? 1 : catmullRom(sy - ty);
          const PixelLabel& l = tap(i, j);
          // Each tap splits its kernel weight between primary and secondary by `mix`, plus
          // 0.000001 each. Kernel weights can be negative, so a label's total can be too.
          vote(l.primary, wx * wy * (1 - l.mix) + 0.000001);
          if (l.secondary != kNone) vote(l.secondary, wx * wy * l.mix + 0.000001);
        }
      // The highest total wins; on equal totals, the label first voted wins. Labels with no vote
      // are skipped, and the transparent label K can win.
      uint16_t best = 0;
      bool any = false;
      for (uint16_t k = 0; k <= K; ++k) {
        if (firstVote[k] < 0) continue;
        if (!any || votes[k] > votes[best] || (votes[k] == votes[best] && firstVote[k] < firstVote[best])) best = k;
        any = true;
      }
      out.labels[static_cast<size_t>(int64_t{y} * out.width + x)] = best;
    }
  return out;
}

std::string traceFlatLayers(const FlatLabels& labels, const ContourParams& contour, double scale) {
  // Transparent pixels (label K) are not counted and never get a layer.
  const size_t K = labels.palette.size();
  std::vector<int64_t> count(K);
  for (uint16_t l : labels.labels)
    if (l < K) ++count[l];
  std::vector<int32_t> ranked;
  for (size_t k = 0; k < K; ++k)
    if (count[k] > 0) ranked.push_back(static_cast<int32_t>(k));
  // The stable sort keeps palette order among colours with equal counts.
  std::stable_sort(ranked.begin(), ranked.end(), [&](int32_t a, int32_t b) { return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)]; });
  // Transparent and absent colours keep rank −1, so they fall outside every mask.
  std::vector<int32_t> rank(K + 1, -1);
  for (size_t r = 0; r < ranked.size(); ++r) rank[static_cast<size_t>(ranked[r])] = static_cast<int32_t>(r);
  const TraceParams params = traceParams(contour, scale);
  std::string out = "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(labels.width) +
                    "\" height=\"" + std::to_string(labels.height) + "\">";
  std::vector<float> mask(labels.labels.size());
  // Layer r covers pixels ranked r or rarer, painted later on top. With ranks A, B, C, layer A
  // covers A+B+C, B covers B+C and C covers C, so no gap opens between colours.
  for (size_t r = 0; r < ranked.size(); ++r) {
    for (size_t i = 0; i < mask.size(); ++i) {
      const int32_t k = rank[labels.labels[i]];
      mask[i] = k >= static_cast<int32_t>(r) ? 1.0f : 0.0f;
    }
    // Each layer's binary mask is blurred by 0.8 before the contour tracer reads it as coverage.
    blurMapInPlace(mask, labels.width, labels.height, 0.8);
    const std::string fill = toHex(labels.palette[static_cast<size_t>(ranked[r])]);
    for (const std::string& d : tracePaths(CoverageMap{mask, labels.width, labels.height}, params))
      out += "<path d=\"" + d + "\" fill=\"" + fill + "\"/>";
  }
  out += "</svg>";
  return out;
}

}  // namespace kp
