/*
 * Finds an artwork's dominant flat colours and brings them to a wanted number of inks.
 * analysePaletteAuto puts visible pixels whose visible 4-neighbours are all alike into 15-bit
 * colour bins. It groups the bins, largest first, around leaders within ΔE 16, and keeps groups of
 * at least 0.3% of the counted pixels, up to 12. analysePalette then either merges those clusters
 * down with mergeTo or, when more inks are wanted than clusters exist, re-clusters sampled pixels
 * with kMeans from a fixed Mulberry32 seed. paletteResultJson writes both the automatic analysis
 * and the final clusters.
 */
#include "engine/separation/palette_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/number_text.h"
#include "engine/core/json.h"

namespace kp {
namespace {

// Five bits per channel, 3 × 5 = 15 bits, so bin5 maps every colour to one of these 32,768 slots.
constexpr int32_t kBins = 1 << 15;
// A bin joins a group only when its mean Lab is within this ΔE of the group's leader, which is the
// first and largest bin placed in that group.
constexpr double kGroupDeltaE = 16;
// Groups below this share of the counted pixels are not clusters; with 100,000 interior pixels a
// group needs at least 300.
constexpr double kMinShare = 0.003;
// Only this many clusters are kept; further groups that pass the share test only raise the
// gradient flag.
constexpr int32_t kMaxClusters = 12;

struct Bin {
  int64_t count = 0;
  double r = 0, g = 0, b = 0;  // sums, then means
  Lab lab;
};

// Alpha 128 and above counts as visible, and every pass in this file ignores other pixels.
bool visible(const uint8_t* p) { return p[3] >= 128; }

// Alpha is not compared, only RGB: (100,50,50) differs from (119,50,50) but not from (118,50,50).
bool differs(const uint8_t* p, const uint8_t* q) {
  return std::abs(p[0] - q[0]) > 18 || std::abs(p[1] - q[1]) > 18 || std::abs(p[2] - q[2]) > 18;
}

// Keeps the top five bits of each channel: (255,128,0) gives 31<<10 | 16<<5 | 0 = 32256.
int32_t bin5(const uint8_t* p) { return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3); }

// Rounds half up and clamps, so 254.6 gives 255 and -3 gives 0.
uint8_t channel8(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// Hex and Lab both come from the same unrounded mean, so the Lab is not computed from the rounded
// hex.
PaletteCluster clusterOf(double r, double g, double b, double share) {
  return {toHex({channel8(r), channel8(g), channel8(b)}), toLab(r, g, b), share};
}

std::string plural(int64_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// Merges the two closest clusters until `k` remain, recording very different absorbed colours.
std::vector<PaletteCluster> mergeTo(std::vector<PaletteCluster> c, int32_t k, std::optional<std::string>& warning) {
  // Counts absorbed clusters with at least 1% share that were merged across ΔE 25 or more;
  // lostShare sums their shares for the warning.
  int64_t lost = 0;
  double lostShare = 0;
  // Each pass compares every pair, and the loop does nothing when k is already at or above the
  // count.
  while (static_cast<int32_t>(c.size()) > k) {
    size_t bi = 0, bj = 1;
    double best = -1;
    for (size_t i = 0; i < c.size(); ++i)
      for (size_t j = i + 1; j < c.size(); ++j) {
        const double d = deltaE(c[i].lab, c[j].lab);
        // Strict < keeps the first pair found on ties, so the lowest i and then the lowest j win.
        if (best < 0 || d < best) best = d, bi = i, bj = j;
      }
    PaletteCluster& a = c[bi];
    const PaletteCluster& b = c[bj];
    // Equal shares favour a. The merged cluster stays at bi, which is below bj, so the reference
    // to it stays valid until bj is erased.
    const bool aWins = a.share >= b.share;
    const PaletteCluster& absorbed = aWins ? b : a;
    if (absorbed.share >= 0.01 && best >= 25) ++lost, lostShare += absorbed.share;
    const double total = a.share + b.share;
    // Lab is averaged by share, and two zero shares weigh half each; shares 0.3 and 0.1 give wa =
    // 0.75 and wb = 0.25.
    const double wa = total > 0 ? a.share / total : 0.5, wb = 1 - wa;
    a.lab = {a.lab.L * wa + b.lab.L * wb, a.lab.a * wa + b.lab.a * wb, a.lab.b * wa + b.lab.b * wb};
    // The hex is not mixed: it stays the larger cluster's colour, while the Lab moves to the
    // weighted mean.
    if (!aWins) a.hex = b.hex;
    a.share = total;
    c.erase(c.begin() + bj);
  }
  // Largest share first; the stable sort keeps the merge order on equal shares.
  std::stable_sort(c.begin(), c.end(), [](const auto& x, const auto& y) { return x.share > y.share; });
  if (lost > 0)
    warning = "Com menos cores, " + std::to_string(lost) + " cor" + plural(lost, "", "es") + " da arte (≈ " +
              formatBrNumber(lostShare * 100, 1, 1) + "% da área) " + plural(lost, "perde", "perdem") +
              " a cor própria e " + plural(lost, "é absorvida", "são absorvidas") +
              " por outra bem diferente: detalhes podem sumir.";
  return c;
}

// The published mulberry32 generator.
struct Mulberry32 {
  // The generator's state; kMeans seeds it with 7, so the same raster always yields the same
  // centres.
  uint32_t a;
  // Returns a value in [0, 1): a 32-bit result divided by 2^32.
  double next() {
    a += 0x6D2B79F5u;
    uint32_t t = a;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return ((t ^ (t >> 14)) >> 0) / 4294967296.0;
  }
};

// Lab k-means on a sampled grid. The first centre is a random sample, and each further one is
// drawn with probability proportional to its squared distance to the nearest centre chosen so far.
std::vector<PaletteCluster> kMeans(RasterView raster, int32_t k) {
  const int64_t w = raster.width, h = raster.height;
  // Sampling step chosen so the grid holds about w·h/s² samples, near 40,000. A 1000×800 raster
  // gives floor(sqrt(20)) = 4, about 250 × 200 = 50,000 samples starting at offset 2.
  const int64_t s = std::max<int64_t>(1, static_cast<int64_t>(std::floor(std::sqrt(double(w * h) / 40000))));
  std::vector<Lab> labs;
  std::vector<const uint8_t*> px;
  for (int64_t y = s / 2; y < h; y += s)
    for (int64_t x = s / 2; x < w; x += s) {
      const uint8_t* p = raster.pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (!visible(p)) continue;
      labs.push_back(toLab(Rgb8{p[0], p[1], p[2]}));
      // The pixel pointer is kept so the output colour is the mean of the original RGB rather than
      // a conversion back from Lab.
      px.push_back(p);
    }
  const size_t n = labs.size();
  if (n == 0) return {};
  Mulberry32 rng{7};
  // The min keeps the index below n even if the product rounds up to n.
  std::vector<Lab> centres{labs[std::min(n - 1, static_cast<size_t>(std::floor(rng.next() * n)))]};
  std::vector<double> dist(n);
  for (size_t i = 0; i < n; ++i) dist[i] = deltaE2(labs[i], centres[0]);
  while (static_cast<int32_t>(centres.size()) < k) {
    double total = 0;
    for (double d : dist) total += d;
    // Every sample already coincides with a chosen centre, so fewer than k centres and clusters
    // can come out.
    if (total <= 0) break;
    double r = rng.next() * total;
    // Falls back to the last sample if rounding leaves r non-negative after the whole sum.
    size_t pick = n - 1;
    for (size_t i = 0; i < n; ++i) {
      r -= dist[i];
      if (r < 0) {
        pick = i;
        break;
      }
    }
    centres.push_back(labs[pick]);
    // dist holds each sample's squared distance to its nearest centre so far.
    for (size_t i = 0; i < n; ++i) dist[i] = std::min(dist[i], deltaE2(labs[i], centres.back()));
  }
  std::vector<int32_t> assign(n, -1);
  // At most 20 rounds. assign starts at -1, so the first round always counts as a change and the
  // centres are updated at least once.
  for (int32_t round = 0; round < 20; ++round) {
    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
      int32_t best = 0;
      double bd = deltaE2(labs[i], centres[0]);
      for (size_t c = 1; c < centres.size(); ++c) {
        const double d = deltaE2(labs[i], centres[c]);
        if (d < bd) bd = d, best = static_cast<int32_t>(c);
      }
      if (assign[i] != best) assign[i] = best, changed = true;
    }
    if (!changed) break;
    std::vector<Lab> sum(centres.size());
    std::vector<int64_t> count(centres.size(), 0);
    for (size_t i = 0; i < n; ++i) {
      Lab& t = sum[assign[i]];
      t.L += labs[i].L, t.a += labs[i].a, t.b += labs[i].b;
      ++count[assign[i]];
    }
    // A centre that lost all its samples keeps its old position.
    for (size_t c = 0; c < centres.size(); ++c)
      if (count[c] > 0) centres[c] = {sum[c].L / count[c], sum[c].a / count[c], sum[c].b / count[c]};
  }
  std::vector<PaletteCluster> out;
  for (size_t c = 0; c < centres.size(); ++c) {
    double r = 0, g = 0, b = 0;
    int64_t m = 0;
    for (size_t i = 0; i < n; ++i)
      if (assign[i] == static_cast<int32_t>(c)) r += px[i][0], g += px[i][1], b += px[i][2], ++m;
    // Centres with no samples in the final assignment are dropped.
    if (m == 0) continue;
    // Share is over all samples, and the Lab is then replaced by the final centre.
    PaletteCluster pc = clusterOf(r / m, g / m, b / m, double(m) / n);
    pc.lab = centres[c];
    out.push_back(pc);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.share > y.share; });
  return out;
}

}  // namespace

PaletteAnalysis analysePaletteAuto(RasterView raster) {
  std::vector<Bin> bins(kBins);
  int64_t visibleCount = 0, interior = 0;
  const int32_t w = raster.width, h = raster.height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = raster.pixel(x, y);
      if (!visible(p)) continue;
      ++visibleCount;
      bool inside = true;
      const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int32_t i = 0; i < 4 && inside; ++i) {
        // Neighbours outside the raster and invisible ones never make a pixel an edge, so pixels
        // at the image border or beside transparency stay interior when their visible neighbours
        // agree.
        if (nx[i] < 0 || ny[i] < 0 || nx[i] >= w || ny[i] >= h) continue;
        const uint8_t* q = raster.pixel(nx[i], ny[i]);
        if (visible(q) && differs(p, q)) inside = false;
      }
      if (!inside) continue;
      ++interior;
      Bin& b = bins[bin5(p)];
      ++b.count, b.r += p[0], b.g += p[1], b.b += p[2];
    }
  PaletteAnalysis out;
  if (visibleCount == 0) {
    out.explanation = "A imagem não tem pixels visíveis.";
    return out;
  }
  // Fewer than 2% interior pixels means the art is nearly all edges or texture, so the bins are
  // rebuilt from every visible pixel; 10,000 visible and 150 interior gives 7,500 < 10,000.
  const bool allPixels = interior * 50 < visibleCount;
  if (allPixels) {
    bins.assign(kBins, Bin{});
    // interior now stands for the pixel count behind the bins, the denominator of every share
    // below.
    interior = visibleCount;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = raster.pixel(x, y);
        if (!visible(p)) continue;
        Bin& b = bins[bin5(p)];
        ++b.count, b.r += p[0], b.g += p[1], b.b += p[2];
      }
  }
  std::vector<Bin> used;
  for (Bin& b : bins)
    if (b.count > 0) {
      // Sums become means here, as the comment on Bin says.
      b.r /= b.count, b.g /= b.count, b.b /= b.count;
      b.lab = toLab(b.r, b.g, b.b);
      used.push_back(b);
    }
  // Largest bins first, so each group's leader is its most frequent bin.
  std::stable_sort(used.begin(), used.end(), [](const Bin& a, const Bin& b) { return a.count > b.count; });
  struct Group {
    Lab leader;
    int64_t count = 0;
    double r = 0, g = 0, b = 0;  // count-weighted sums
  };
  std::vector<Group> groups;
  for (const Bin& b : used) {
    int32_t best = -1;
    double bd = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      const double d = deltaE(groups[i].leader, b.lab);
      // Picks the nearest leader within ΔE 16, with later leaders winning exact ties through <=; a
      // bin too far from every leader starts its own group.
      if (d <= kGroupDeltaE && (best < 0 || d <= bd)) bd = d, best = static_cast<int32_t>(i);
    }
    if (best < 0) groups.push_back({b.lab}), best = static_cast<int32_t>(groups.size() - 1);
    Group& g = groups[best];
    // Colour sums are weighted by count, so the group colour is the pixel-weighted mean; the
    // leader Lab never moves.
    g.count += b.count, g.r += b.r * b.count, g.g += b.g * b.count, g.b += b.b * b.count;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
  int64_t passed = 0, kept = 0;
  for (const Group& g : groups) {
    // Skipped groups still count in interior, so they appear in smallPercent.
    if (g.count < kMinShare * interior) continue;
    ++passed;
    // Groups past the twelfth still count in passed, which sets the gradient flag.
    if (static_cast<int32_t>(out.clusters.size()) >= kMaxClusters) continue;
    out.clusters.push_back(clusterOf(g.r / g.count, g.g / g.count, g.b / g.count, double(g.count) / interior));
    kept += g.count;
  }
  // The share of visible pixels left out as edges; it is 0 when every visible pixel was binned.
  out.edgePercent = allPixels ? 0 : double(visibleCount - interior) / visibleCount * 100;
  // Counted pixels in no kept cluster: both small groups and groups beyond the twelfth.
  out.smallPercent = double(interior - kept) / interior * 100;
  out.gradient = passed > kMaxClusters || allPixels;
  const auto n = static_cast<int64_t>(out.clusters.size());
  // At least two inks are suggested, even with one cluster.
  out.suggested = static_cast<int32_t>(std::max<int64_t>(2, n));
  out.explanation = std::to_string(n) + " cor" + plural(n, "", "es") + " dominante" + plural(n, "", "s") +
                    " (cada uma ≥ " + formatBrNumber(kMinShare * 100, 1, 1) + "% da arte e distinta das outras)";
  if (out.edgePercent >= 1)
    out.explanation += "; " + formatBrNumber(out.edgePercent, 0, 0) + "% dos pixels são bordas suavizadas/ruído e não viram canais";
  if (out.gradient)
    out.explanation += "; a arte tem degradês ou muitas variações: o número real de tintas pode ser menor — confira a paleta";
  out.explanation += ".";
  return out;
}

std::optional<PaletteResult> analysePalette(RasterView raster, int32_t want) {
  PaletteResult r;
  r.automatic = analysePaletteAuto(raster);
  // No kept group gives no result, so neither mergeTo nor kMeans runs with an empty list.
  if (r.automatic.clusters.empty()) return std::nullopt;
  r.want = want > 0 ? want : r.automatic.suggested;
  // A want up to the cluster count merges, and an equal count only re-sorts. Above it, k-means
  // runs and may still return fewer clusters than wanted.
  if (r.want <= static_cast<int32_t>(r.automatic.clusters.size()))
    r.clusters = mergeTo(r.automatic.clusters, r.want, r.warning);
  else
    r.clusters = kMeans(raster, r.want);
  return r;
}

// The inner brace scopes end each nested writer before the enclosing one writes on, and out is
// returned only after the outer writer's scope ends.
std::string paletteResultJson(const PaletteResult& r) {
  auto clusters = [](std::string& out, const std::vector<PaletteCluster>& list) {
    out.push_back('[');
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out.push_back(',');
      JsonObjectWriter c(out);
      c.str("hex", list[i].hex);
      std::string& lab = c.key("lab");
      lab.push_back('[');
      // Lab is written as a three-number array [L,a,b].
      appendJsonNumber(lab, list[i].lab.L), lab.push_back(','), appendJsonNumber(lab, list[i].lab.a), lab.push_back(',');
      appendJsonNumber(lab, list[i].lab.b), lab.push_back(']');
      c.num("share", list[i].share);
    }
    out.push_back(']');
  };
  std::string out;
  {
    JsonObjectWriter w(out);
    {
      std::string& a = w.key("auto");
      JsonObjectWriter o(a);
      clusters(o.key("clusters"), r.automatic.clusters);
      o.num("suggested", r.automatic.suggested);
      o.num("edgePercent", r.automatic.edgePercent);
      o.num("smallPercent", r.automatic.smallPercent);
      o.flag("gradient", r.automatic.gradient);
      o.str("explanation", r.automatic.explanation);
    }
    w.num("want", r.want);
    clusters(w.key("clusters"), r.clusters);
    // The warning key is always present, holding either the text or null.
    if (r.warning) w.str("warning", *r.warning);
    else w.null("warning");
  }
  return out;
}

}  // namespace kp
