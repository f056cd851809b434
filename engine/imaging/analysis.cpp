/*
 * Suggests whether an image is a logo, an illustration or a photo. A painted checkerboard
 * background is removed first and a blocky grid is collapsed to one pixel per block. The result is
 * sampled on a regular step. Flat samples (opaque, with close opaque neighbours) build a first
 * palette, and a second pass adds uniform colours far from it, up to 64 colours. The shares of
 * flat, covered and tight samples then decide the kind in classify.
 */
#include "engine/imaging/analysis.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/imaging/block_grid.h"
#include "engine/imaging/colour_clusters.h"
#include "engine/imaging/painted_checkerboard.h"

namespace kp {
namespace {

// The step keeps step² × this budget at most the area, so a 4000 × 3000 image gets a step of 5,
// about 480,000 samples.
constexpr int64_t kSampleBudget = 400'000;

bool within(const uint8_t* a, const uint8_t* b, int32_t perChannel) {
  return std::abs(a[0] - b[0]) <= perChannel && std::abs(a[1] - b[1]) <= perChannel && std::abs(a[2] - b[2]) <= perChannel;
}

// The sampling grid over the analysed raster and what each sample is.
struct Samples {
  RasterView img;
  int32_t step = 1;

  // Excluding the border guarantees that all four neighbours exist.
  [[nodiscard]] bool interior(int32_t x, int32_t y) const { return x > 0 && y > 0 && x < img.width - 1 && y < img.height - 1; }
  [[nodiscard]] static bool opaque(const uint8_t* p) { return p[3] >= 128; }
  [[nodiscard]] bool neighboursWithin(int32_t x, int32_t y, int32_t perChannel, bool mustBeOpaque) const {
    const uint8_t* c = img.pixel(x, y);
    for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
      const uint8_t* n = img.pixel(x + dx, y + dy);
      if ((mustBeOpaque && !opaque(n)) || !within(c, n, perChannel)) return false;
    }
    return true;
  }
  // A sample is flat when it is opaque and interior, and its four neighbours are opaque and within
  // 12 per channel.
  [[nodiscard]] bool flat(int32_t x, int32_t y) const {
    return opaque(img.pixel(x, y)) && interior(x, y) && neighboursWithin(x, y, 12, true);
  }
  template <class Visit>
  void forEach(Visit visit) const {
    for (int32_t y = 0; y < img.height; y += step)
      for (int32_t x = 0; x < img.width; x += step) visit(x, y, img.pixel(x, y));
  }
};

// floor(sqrt(w·h ÷ 400,000)), at least 1, in integers.
int32_t sampleStep(int32_t w, int32_t h) {
  const int64_t area = int64_t{w} * h;
  int64_t v = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(double(area) / kSampleBudget)));
  while (v > 1 && v * v * kSampleBudget > area) --v;
  while ((v + 1) * (v + 1) * kSampleBudget <= area) ++v;
  return static_cast<int32_t>(v);
}

// The squared distance from `p` to the nearest palette colour, exact in integers; stops early once a
// colour within `enough` (squared) is found, since callers only compare with thresholds.
int32_t nearestDistance2(const uint8_t* p, const std::vector<PaletteColour>& palette, int32_t enough) {
  // An empty palette returns INT32_MAX.
  int32_t best = INT32_MAX;
  for (const PaletteColour& c : palette) {
    const int32_t d0 = p[0] - c.rgb[0], d1 = p[1] - c.rgb[1], d2 = p[2] - c.rgb[2];
    best = std::min(best, d0 * d0 + d1 * d1 + d2 * d2);
    if (best <= enough) break;
  }
  return best;
}

// Flat colours: clusters of the flat samples, small ones and blends of earlier ones dropped.
std::vector<ColourCluster> firstPalette(const ColourHistogram& flatHistogram, int64_t flat) {
  // A cluster must hold at least 6 samples or 0.08% of the flat ones: 80 samples when there are
  // 100,000 flat ones.
  const double minCount = std::max(6.0, 0.0008 * double(flat));
  std::vector<ColourCluster> kept;
  for (const ColourCluster& c : clusterHistogram(flatHistogram, 128, {}, 22)) {
    if (double(c.count) < minCount || isBlend(c.mean(), c.count, kept)) continue;
    kept.push_back(c);
    if (kept.size() == 64) break;
  }
  return kept;
}

// Solid colours the flat pass missed (textured or small areas): uniform but not flat samples far from
// every first-pass colour.
std::vector<ColourCluster> secondPalette(const Samples& s, const std::vector<ColourCluster>& first,
                                         const std::vector<PaletteColour>& palette, int64_t flat) {
  ColourHistogram histogram;
  s.forEach([&](int32_t x, int32_t y, const uint8_t* p) {
    // Only interior, opaque, non-flat samples qualify. They are kept when over 40 (squared 1600)
    // from every first-pass colour but within 40 per channel of their neighbours.
    if (!s.interior(x, y) || !Samples::opaque(p) || s.flat(x, y)) return;
    if (nearestDistance2(p, palette, 1600) > 1600 && s.neighboursWithin(x, y, 40, false)) histogram.add(p);
  });
  const double minCount = std::max(12.0, 0.0012 * double(flat));
  std::vector<ColourCluster> kept;
  for (const ColourCluster& c : clusterHistogram(histogram, 64, first, 33))
    if (double(c.count) >= minCount && !isBlend(c.mean(), c.count, first)) kept.push_back(c);
  return kept;
}

PaletteColour paletteColour(const ColourCluster& c, int64_t flat) {
  const std::array<double, 3> m = c.mean();
  auto round = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
  // The share is the cluster's count over the flat count, which is taken as at least 1 to avoid
  // dividing by zero.
  return {{round(m[0]), round(m[1]), round(m[2])}, double(c.count) / double(std::max<int64_t>(1, flat))};
}

void classify(ImageAnalysis& a, double opaqueShare) {
  const auto n = static_cast<int32_t>(a.palette.size());
  const std::string colours = std::to_string(n) + (n == 1 ? " cor principal" : " cores principais");
  // Tests run in order. Nearly transparent images are illustrations. Flat art with a tight share
  // of 95% is a logo, as is flat art with 85% on a painted checkerboard. A flat share under 20% is
  // a photo, and everything else is an illustration.
  const bool flatArt = n >= 1 && n <= 24 && a.flatShare >= 0.55 && a.paletteCoverage >= 0.92;
  if (opaqueShare < 0.002) {
    a.suggested = ArtworkKind::illustration;
    a.reason = "Imagem quase toda transparente.";
  } else if (flatArt && a.tightShare >= 0.95) {
    a.suggested = ArtworkKind::logo;
    a.reason = "Cores chapadas: " + colours + ".";
  } else if (flatArt && a.fakeBackground && a.tightShare >= 0.85) {
    a.suggested = ArtworkKind::logo;
    a.reason = "Arte gráfica com " + colours + " sobre fundo quadriculado.";
  } else if (a.flatShare < 0.2) {
    a.suggested = ArtworkKind::photo;
    a.reason = "Muitos tons e texturas (aparência de fotografia).";
  } else {
    a.suggested = ArtworkKind::illustration;
    a.reason = "Várias cores, com áreas de tons e degradês.";
  }
}

}  // namespace

ImageAnalysis analyzeImage(RasterView src) {
  ImageAnalysis a;
  a.width = src.width;
  a.height = src.height;
  // An empty image is classified with an opaque share of 0, which gives the "almost transparent"
  // illustration.
  if (src.width < 1 || src.height < 1) {
    classify(a, 0);
    return a;
  }
  // cleaned and blocks are declared here so the rasters outlive img, which points into them.
  Raster cleaned;
  RasterView img = src;
  a.fakeBackground = findPaintedCheckerboard(src);
  if (a.fakeBackground) {
    cleaned = removePaintedCheckerboard(src, *a.fakeBackground);
    img = cleaned.view();
  }
  Raster blocks;
  const BlockGrid grid = findBlockGrid(img);
  a.blockSize = grid.size;
  if (grid.size > 1) {
    blocks = sampleBlocks(img, grid);
    img = blocks.view();
  }

  const Samples s{img, sampleStep(img.width, img.height)};
  int64_t samples = 0, transparent = 0, opaque = 0, flat = 0;
  ColourHistogram flatHistogram;
  s.forEach([&](int32_t x, int32_t y, const uint8_t* p) {
    ++samples;
    // Transparent counts alpha below 16, opaque counts alpha of at least 128, and samples in
    // between count as neither.
    if (p[3] < 16) ++transparent;
    if (!Samples::opaque(p)) return;
    ++opaque;
    if (!s.flat(x, y)) return;
    ++flat;
    flatHistogram.add(p);
  });

  const std::vector<ColourCluster> first = firstPalette(flatHistogram, flat);
  for (const ColourCluster& c : first) a.palette.push_back(paletteColour(c, flat));
  // The second pass runs only when the first found some colours but fewer than 64. The combined
  // palette stops at 64.
  if (!first.empty() && first.size() < 64) {
    for (const ColourCluster& c : secondPalette(s, first, a.palette, flat)) {
      if (a.palette.size() == 64) break;
      a.palette.push_back(paletteColour(c, flat));
    }
  }

  int64_t covered = 0, tight = 0;
  s.forEach([&](int32_t x, int32_t y, const uint8_t* p) {
    if (!Samples::opaque(p) || a.palette.empty()) return;
    const bool flat = s.flat(x, y);
    // Flat samples can stop searching at 144, because a hit that close also passes the 1600
    // coverage test. Other samples only need the 1600 test.
    const int32_t d = nearestDistance2(p, a.palette, flat ? 144 : 1600);
    if (d <= 1600) ++covered;
    if (d <= 144 && flat) ++tight;
  });

  // Each share's denominator is taken as at least 1.
  a.flatShare = double(flat) / double(std::max<int64_t>(1, opaque));
  a.paletteCoverage = double(covered) / double(std::max<int64_t>(1, opaque));
  a.tightShare = double(tight) / double(std::max<int64_t>(1, flat));
  a.transparentShare = double(transparent) / double(std::max<int64_t>(1, samples));
  classify(a, double(opaque) / double(std::max<int64_t>(1, samples)));
  return a;
}

const char* kindName(ArtworkKind kind) {
  switch (kind) {
    case ArtworkKind::logo: return "logo";
    case ArtworkKind::illustration: return "illustration";
    case ArtworkKind::photo: return "photo";
  }
  // Reached only for a value outside the listed kinds.
  return "";
}

}  // namespace kp
