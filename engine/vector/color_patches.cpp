#include "engine/vector/color_patches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_map>

#include "engine/core/checked.h"

namespace kp {
namespace {

constexpr uint32_t kTransparent = 0xffffffffu;
// OKLab distances. A step below kSimilar is a tone step of one colour; a fringe within kThreadNear
// of a neighbour joins it; colours within kSnap share a palette entry.
constexpr double kSimilar = 0.02, kThreadNear = 0.04, kSnap = 0.03;
constexpr double kDistinct = 0.08;  // a palette colour this far from the others keeps all its votes
constexpr double kBlendRgb = 16;  // sRGB distance of a seam's colour from the mix of its two neighbours

int32_t findRoot(std::vector<int32_t>& parent, int32_t i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

double labDistance2(const Oklab& a, const Oklab& b) {
  const double dl = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
  return dl * dl + da * da + db * db;
}

// Squared distance from `p` to the segment a-b in sRGB values, and where along it (0 at a).
double rgbSegmentDistance2(Rgb8 p, Rgb8 a, Rgb8 b, double& t) {
  const double ux = b.r - a.r, uy = b.g - a.g, uz = b.b - a.b;
  const double len2 = ux * ux + uy * uy + uz * uz;
  t = len2 > 0 ? std::clamp(((p.r - a.r) * ux + (p.g - a.g) * uy + (p.b - a.b) * uz) / len2, 0.0, 1.0) : 0;
  const double dx = p.r - (a.r + t * ux), dy = p.g - (a.g + t * uy), dz = p.b - (a.b + t * uz);
  return dx * dx + dy * dy + dz * dz;
}

struct Link {
  int32_t patch = 0;
  int64_t contact = 0;  // boundary pieces shared, for ties
};

struct Patch {
  int64_t area = 0, interior = 0;
  int64_t sum[3]{}, interiorSum[3]{};
  PixelBox box;
  std::vector<Link> links;
  Oklab lab;  // of the mean colour
  bool dead = false;
};

Rgb8 meanColor(const int64_t sum[3], int64_t count) {
  auto c = [&](int64_t s) { return static_cast<uint8_t>(std::clamp<int64_t>((2 * s + count) / (2 * count), 0, 255)); };
  return {c(sum[0]), c(sum[1]), c(sum[2])};
}

// OKLab of 8-bit colours, remembered: many patches share a colour.
class LabCache {
 public:
  const Oklab& operator()(Rgb8 c) {
    const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, toOklab(c)).first;
    return it->second;
  }

 private:
  std::unordered_map<uint32_t, Oklab> cache_;
};

// 4-connected patches of equal keys: labels per pixel (-1 transparent), patch count returned.
int32_t labelPatches(RasterView rgba, int32_t shift, std::vector<int32_t>& labels) {
  const int32_t w = rgba.width, h = rgba.height;
  std::vector<uint32_t> keys(labels.size());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = rgba.row(y);
    uint32_t* k = keys.data() + int64_t{y} * w;
    for (int32_t x = 0; x < w; ++x, p += 4)
      k[x] = p[3] < 128 ? kTransparent : uint32_t(p[0] >> shift) << 16 | uint32_t(p[1] >> shift) << 8 | uint32_t(p[2] >> shift);
  }
  std::vector<int32_t> parent;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      const uint32_t key = keys[static_cast<size_t>(i)];
      int32_t& label = labels[static_cast<size_t>(i)];
      if (key == kTransparent) {
        label = -1;
        continue;
      }
      const bool left = x > 0 && keys[static_cast<size_t>(i - 1)] == key;
      const bool up = y > 0 && keys[static_cast<size_t>(i - w)] == key;
      if (left) {
        label = labels[static_cast<size_t>(i - 1)];
        if (up) {
          const int32_t a = findRoot(parent, label), b = findRoot(parent, labels[static_cast<size_t>(i - w)]);
          if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
      } else if (up) {
        label = labels[static_cast<size_t>(i - w)];
      } else {
        label = static_cast<int32_t>(parent.size());
        parent.push_back(label);
      }
    }
  }
  std::vector<int32_t> compact(parent.size(), -1);
  int32_t count = 0;
  for (size_t i = 0; i < parent.size(); ++i) {
    const int32_t r = findRoot(parent, static_cast<int32_t>(i));
    if (compact[static_cast<size_t>(r)] < 0) compact[static_cast<size_t>(r)] = count++;
    compact[i] = compact[static_cast<size_t>(r)];
  }
  for (int32_t& label : labels)
    if (label >= 0) label = compact[static_cast<size_t>(label)];
  return count;
}

// The pixels of patches of at most `maxArea` pixels (most of a noisy image at a fine precision)
// join the 4-neighbour of another patch with the nearest colour at once, as the speck rule would
// have them do, before the patch graph is built. Returns the new patch count; labels are
// renumbered in scan order.
int32_t absorbTinyPatches(RasterView rgba, std::vector<int32_t>& labels, int32_t count, int32_t maxArea) {
  const int32_t w = rgba.width, h = rgba.height;
  std::vector<int32_t> area(static_cast<size_t>(count));
  for (int32_t l : labels)
    if (l >= 0) ++area[static_cast<size_t>(l)];
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t i = int64_t{y} * w + x;
      const int32_t l = labels[static_cast<size_t>(i)];
      if (l < 0 || area[static_cast<size_t>(l)] > maxArea) continue;
      const uint8_t* p = rgba.pixel(x, y);
      int32_t best = -1, bestD = 0;
      constexpr int32_t dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const int32_t nl = labels[static_cast<size_t>(int64_t{ny} * w + nx)];
        if (nl < 0 || nl == l) continue;
        const uint8_t* q = rgba.pixel(nx, ny);
        const int32_t d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
        if (best < 0 || d < bestD) best = nl, bestD = d;
      }
      if (best < 0) continue;
      labels[static_cast<size_t>(i)] = best;
      --area[static_cast<size_t>(l)];
      ++area[static_cast<size_t>(best)];
    }
  std::vector<int32_t> renumber(static_cast<size_t>(count), -1);
  int32_t next = 0;
  for (int32_t& l : labels) {
    if (l < 0) continue;
    int32_t& r = renumber[static_cast<size_t>(l)];
    if (r < 0) r = next++;
    l = r;
  }
  return next;
}

std::vector<Patch> measurePatches(RasterView rgba, const std::vector<int32_t>& labels, int32_t count) {
  const int32_t w = rgba.width, h = rgba.height;
  std::vector<Patch> patches(static_cast<size_t>(count));
  for (Patch& p : patches) p.box = {w, h, -1, -1};
  std::vector<uint64_t> pairs;
  auto pair = [&](int32_t a, int32_t b) {
    const uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
    if (pairs.empty() || pairs.back() != key) pairs.push_back(key);
  };
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* px = rgba.row(y);
    for (int32_t x = 0; x < w; ++x, px += 4) {
      const int64_t i = int64_t{y} * w + x;
      const int32_t l = labels[static_cast<size_t>(i)];
      if (l < 0) continue;
      Patch& p = patches[static_cast<size_t>(l)];
      ++p.area;
      for (int c = 0; c < 3; ++c) p.sum[c] += px[c];
      p.box = {std::min(p.box.x0, x), std::min(p.box.y0, y), std::max(p.box.x1, x), std::max(p.box.y1, y)};
      const int32_t right = x + 1 < w ? labels[static_cast<size_t>(i + 1)] : l;
      const int32_t down = y + 1 < h ? labels[static_cast<size_t>(i + w)] : l;
      const int32_t left = x > 0 ? labels[static_cast<size_t>(i - 1)] : l;
      const int32_t up = y > 0 ? labels[static_cast<size_t>(i - w)] : l;
      if (right == l && down == l && left == l && up == l) {
        ++p.interior;
        for (int c = 0; c < 3; ++c) p.interiorSum[c] += px[c];
      }
      if (right >= 0 && right != l) pair(l, right);
      if (down >= 0 && down != l) pair(l, down);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  for (size_t i = 0; i < pairs.size();) {
    size_t j = i;
    while (j < pairs.size() && pairs[j] == pairs[i]) ++j;
    const int32_t a = static_cast<int32_t>(pairs[i] >> 32), b = static_cast<int32_t>(pairs[i] & 0xffffffffu);
    const int64_t contact = static_cast<int64_t>(j - i);
    patches[static_cast<size_t>(a)].links.push_back({b, contact});
    patches[static_cast<size_t>(b)].links.push_back({a, contact});
    i = j;
  }
  return patches;
}

class PatchGraph {
 public:
  PatchGraph(std::vector<Patch> patches) : patches_(std::move(patches)), root_(patches_.size()), slot_(patches_.size(), -1) {
    for (size_t i = 0; i < root_.size(); ++i) root_[i] = static_cast<int32_t>(i);
  }
  Patch& operator[](int32_t i) { return patches_[static_cast<size_t>(i)]; }
  int32_t find(int32_t i) { return findRoot(root_, i); }
  [[nodiscard]] int32_t size() const { return static_cast<int32_t>(patches_.size()); }

  // The patch's links to live roots, each once (contacts summed), compacted in place.
  const std::vector<Link>& resolve(int32_t i) {
    std::vector<Link>& links = patches_[static_cast<size_t>(i)].links;
    size_t n = 0;
    for (const Link& link : links) {
      const int32_t r = find(link.patch);
      if (r == i || patches_[static_cast<size_t>(r)].dead) continue;
      int32_t& s = slot_[static_cast<size_t>(r)];
      if (s >= 0 && s < static_cast<int32_t>(n) && links[static_cast<size_t>(s)].patch == r) {
        links[static_cast<size_t>(s)].contact += link.contact;
      } else {
        s = static_cast<int32_t>(n);
        links[n++] = {r, link.contact};
      }
    }
    links.resize(n);
    return links;
  }

  // Patch `from` joins `into`.
  void merge(int32_t from, int32_t into, LabCache& lab) {
    Patch& a = patches_[static_cast<size_t>(from)];
    Patch& b = patches_[static_cast<size_t>(into)];
    root_[static_cast<size_t>(from)] = into;
    b.area += a.area;
    b.interior += a.interior;
    for (int c = 0; c < 3; ++c) b.sum[c] += a.sum[c], b.interiorSum[c] += a.interiorSum[c];
    b.box = {std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0), std::max(a.box.x1, b.box.x1),
             std::max(a.box.y1, b.box.y1)};
    if (a.links.size() > b.links.size()) a.links.swap(b.links);  // append the shorter list
    b.links.insert(b.links.end(), a.links.begin(), a.links.end());
    std::vector<Link>().swap(a.links);
    b.lab = lab(meanColor(b.sum, b.area));
  }

 private:
  std::vector<Patch> patches_;
  std::vector<int32_t> root_, slot_;
};

bool threadLike(const Patch& p) {
  // Almost no interior, and either about two pixels wide along its longer side or a sparse band
  // (a fringe around a round shape) that fills little of its box; a noisy blob fills much of it.
  const int64_t longSide = std::max(p.box.x1 - p.box.x0, p.box.y1 - p.box.y0) + 1;
  return p.interior * 8 < p.area && (p.area * 2 <= longSide * 5 || p.area * 6 < p.box.area());
}

// Whether any rule below could still move the patch.
bool mayMerge(const Patch& p, int64_t speckleArea) { return p.area < 4 * speckleArea || threadLike(p); }

// Where a patch goes, or -1 to stay: see the header for the rules.
int32_t mergeTarget(PatchGraph& graph, int32_t i, int64_t speckleArea) {
  const Patch& p = graph[i];
  const std::vector<Link>& links = graph.resolve(i);
  if (links.empty()) return -1;
  const Oklab& self = p.lab;
  int32_t best = -1;
  double bestD = 0;
  int64_t bestContact = 0;
  for (const Link& link : links) {
    const double d = labDistance2(self, graph[link.patch].lab);
    if (best < 0 || d < bestD || (d == bestD && link.contact > bestContact)) best = link.patch, bestD = d, bestContact = link.contact;
  }
  if (p.area < speckleArea) return best;
  if (threadLike(p)) {
    if (bestD < kThreadNear * kThreadNear) return best;
    // A blend of two neighbours (the anti-aliased seam between them, mixed in sRGB values) joins
    // the nearer one.
    const Rgb8 own = meanColor(p.sum, p.area);
    const size_t n = std::min<size_t>(links.size(), 12);
    for (size_t a = 0; a < n; ++a)
      for (size_t b = a + 1; b < n; ++b) {
        const Patch& pa = graph[links[a].patch];
        const Patch& pb = graph[links[b].patch];
        double t = 0;
        if (rgbSegmentDistance2(own, meanColor(pa.sum, pa.area), meanColor(pb.sum, pb.area), t) < kBlendRgb * kBlendRgb)
          return t <= 0.5 ? links[a].patch : links[b].patch;
      }
  }
  if (bestD < kSimilar * kSimilar && p.area <= graph[best].area && p.area < 4 * speckleArea) return best;
  return -1;
}

void mergePatches(PatchGraph& graph, int64_t speckleArea, LabCache& lab) {
  using Entry = std::pair<int64_t, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (int32_t i = 0; i < graph.size(); ++i)
    if (mayMerge(graph[i], speckleArea)) queue.push({graph[i].area, i});
  while (!queue.empty()) {
    const auto [area, i] = queue.top();
    queue.pop();
    Patch& p = graph[i];
    if (graph.find(i) != i || p.dead || p.area != area) continue;
    const int32_t target = mergeTarget(graph, i, speckleArea);
    if (target < 0) {
      // A speck with no coloured neighbour (alone on transparency) is noise.
      if (p.area < speckleArea && p.links.empty()) p.dead = true;
      continue;
    }
    graph.merge(i, target, lab);
    if (mayMerge(graph[target], speckleArea)) queue.push({graph[target].area, target});
  }
}

// The palette: patches vote with their interior, colours within kSnap of a leader share its entry
// (leaders found through a grid of kSnap cells), and the entries with the most votes, weighed by how
// distinct they are from those already kept, are kept.
std::vector<Rgb8> votePalette(PatchGraph& graph, const std::vector<int32_t>& roots, int32_t maxColors, LabCache& lab) {
  struct Entry {
    Oklab leader;
    double votes = 0, sum[3]{};
  };
  std::vector<int32_t> order(roots);
  auto votes = [&](int32_t r) { return static_cast<double>(graph[r].area + 3 * graph[r].interior); };
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return votes(a) > votes(b); });
  std::vector<Entry> entries;
  std::map<std::array<int32_t, 3>, std::vector<int32_t>> grid;
  auto cell = [](const Oklab& c) {
    return std::array<int32_t, 3>{static_cast<int32_t>(std::floor(c.L / kSnap)), static_cast<int32_t>(std::floor(c.a / kSnap)),
                                  static_cast<int32_t>(std::floor(c.b / kSnap))};
  };
  for (int32_t r : order) {
    const Patch& p = graph[r];
    const Rgb8 color = p.interior > 0 ? meanColor(p.interiorSum, p.interior) : meanColor(p.sum, p.area);
    const Oklab c = lab(color);
    const std::array<int32_t, 3> home = cell(c);
    int32_t found = -1;
    double foundD = kSnap * kSnap;
    for (int32_t dl = -1; dl <= 1; ++dl)
      for (int32_t da = -1; da <= 1; ++da)
        for (int32_t db = -1; db <= 1; ++db) {
          auto it = grid.find({home[0] + dl, home[1] + da, home[2] + db});
          if (it == grid.end()) continue;
          for (int32_t e : it->second) {
            const double d = labDistance2(c, entries[static_cast<size_t>(e)].leader);
            if (d < foundD || (d == foundD && found >= 0 && e < found)) found = e, foundD = d;
          }
        }
    if (found < 0) {
      found = static_cast<int32_t>(entries.size());
      entries.push_back({c});
      grid[home].push_back(found);
    }
    Entry& e = entries[static_cast<size_t>(found)];
    const double v = votes(r);
    e.votes += v;
    e.sum[0] += v * color.r, e.sum[1] += v * color.g, e.sum[2] += v * color.b;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.votes > b.votes; });
  // Kept: the most voted entry, then each time the one whose votes, weighed down while it lies
  // within kDistinct of a kept colour, are the most; so an accent of its own colour (a moon in a
  // blue sky) outranks one more shade of the dominant colour.
  const size_t keep = std::min(entries.size(), static_cast<size_t>(std::max(1, maxColors)));
  std::vector<double> nearest(entries.size(), kDistinct * kDistinct);
  std::vector<Entry> kept;
  std::vector<bool> taken(entries.size(), false);
  while (kept.size() < keep) {
    size_t pick = 0;
    double best = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
      const double score = entries[i].votes * nearest[i];
      if (!taken[i] && score > best) pick = i, best = score;
    }
    taken[pick] = true;
    kept.push_back(entries[pick]);
    for (size_t i = 0; i < entries.size(); ++i) nearest[i] = std::min(nearest[i], labDistance2(entries[i].leader, entries[pick].leader));
  }
  entries = std::move(kept);
  // A few rounds of weighted k-means over the patches' colours, in OKLab, from those entries: the
  // colours no entry was voted for still get a near palette colour.
  struct Centre {
    Oklab lab;
    double votes = 0, sumLab[3]{}, sumRgb[3]{};
  };
  std::vector<Centre> centres;
  for (const Entry& e : entries) {
    const Rgb8 c{static_cast<uint8_t>(std::clamp(std::floor(e.sum[0] / e.votes + 0.5), 0.0, 255.0)),
                 static_cast<uint8_t>(std::clamp(std::floor(e.sum[1] / e.votes + 0.5), 0.0, 255.0)),
                 static_cast<uint8_t>(std::clamp(std::floor(e.sum[2] / e.votes + 0.5), 0.0, 255.0))};
    centres.push_back({lab(c)});
  }
  for (int32_t round = 0; round < 4; ++round) {
    for (Centre& c : centres) c.votes = 0, std::fill_n(c.sumLab, 3, 0.0), std::fill_n(c.sumRgb, 3, 0.0);
    for (int32_t r : order) {
      const Patch& p = graph[r];
      const Rgb8 color = p.interior > 0 ? meanColor(p.interiorSum, p.interior) : meanColor(p.sum, p.area);
      const Oklab c = lab(color);
      size_t best = 0;
      for (size_t k = 1; k < centres.size(); ++k)
        if (labDistance2(c, centres[k].lab) < labDistance2(c, centres[best].lab)) best = k;
      Centre& home = centres[best];
      const double v = votes(r);
      home.votes += v;
      home.sumLab[0] += v * c.L, home.sumLab[1] += v * c.a, home.sumLab[2] += v * c.b;
      home.sumRgb[0] += v * color.r, home.sumRgb[1] += v * color.g, home.sumRgb[2] += v * color.b;
    }
    for (Centre& c : centres)
      if (c.votes > 0) c.lab = {c.sumLab[0] / c.votes, c.sumLab[1] / c.votes, c.sumLab[2] / c.votes};
  }
  std::vector<Rgb8> palette;
  for (const Centre& c : centres) {
    if (c.votes <= 0) continue;
    auto ch = [&](double s) { return static_cast<uint8_t>(std::clamp(std::floor(s / c.votes + 0.5), 0.0, 255.0)); };
    palette.push_back({ch(c.sumRgb[0]), ch(c.sumRgb[1]), ch(c.sumRgb[2])});
  }
  return palette;
}

}  // namespace

ColorRegions findColorRegions(RasterView rgba, const PatchOptions& options) {
  ColorRegions out;
  out.width = rgba.width, out.height = rgba.height;
  out.labels.assign(static_cast<size_t>(checkedMul(rgba.width, rgba.height)), -1);
  const int32_t precision = std::clamp(options.colorPrecision, 1, 8);
  int32_t count = labelPatches(rgba, 8 - precision, out.labels);
  if (count == 0) return out;
  for (int32_t tiny = 1; tiny <= 3 && tiny < options.filterSpeckle * options.filterSpeckle; ++tiny)
    count = absorbTinyPatches(rgba, out.labels, count, tiny);
  PatchGraph graph(measurePatches(rgba, out.labels, count));
  LabCache lab;
  for (int32_t i = 0; i < graph.size(); ++i) graph[i].lab = lab(meanColor(graph[i].sum, graph[i].area));
  const int64_t speckle = std::max(1, options.filterSpeckle);
  mergePatches(graph, speckle * speckle, lab);

  std::vector<int32_t> roots;
  for (int32_t i = 0; i < graph.size(); ++i)
    if (graph.find(i) == i && !graph[i].dead) roots.push_back(i);
  const std::vector<Rgb8> palette = votePalette(graph, roots, options.maxColors, lab);
  std::vector<Oklab> paletteLab;
  for (Rgb8 c : palette) paletteLab.push_back(lab(c));
  std::vector<int32_t> colorOf(static_cast<size_t>(graph.size()), -1);
  for (int32_t r : roots) {
    const Patch& p = graph[r];
    const Oklab c = lab(p.interior > 0 ? meanColor(p.interiorSum, p.interior) : meanColor(p.sum, p.area));
    int32_t best = 0;
    for (size_t k = 1; k < paletteLab.size(); ++k)
      if (labDistance2(c, paletteLab[k]) < labDistance2(c, paletteLab[static_cast<size_t>(best)])) best = static_cast<int32_t>(k);
    colorOf[static_cast<size_t>(r)] = best;
  }
  // Neighbours that took the same colour become one region.
  for (int32_t r : roots) {
    if (graph.find(r) != r) continue;
    for (const Link& link : std::vector<Link>(graph.resolve(r))) {
      const int32_t a = graph.find(r), b = graph.find(link.patch);
      if (a == b || colorOf[static_cast<size_t>(a)] != colorOf[static_cast<size_t>(b)]) continue;
      if (graph[a].area >= graph[b].area) graph.merge(b, a, lab);
      else graph.merge(a, b, lab);
    }
  }

  std::vector<int32_t> region(static_cast<size_t>(graph.size()), -1);
  for (int32_t y = 0; y < rgba.height; ++y)
    for (int32_t x = 0; x < rgba.width; ++x) {
      int32_t& label = out.labels[static_cast<size_t>(int64_t{y} * rgba.width + x)];
      if (label < 0) continue;
      const int32_t r = graph.find(label);
      if (graph[r].dead) {
        label = -1;
        continue;
      }
      int32_t& k = region[static_cast<size_t>(r)];
      if (k < 0) {
        k = static_cast<int32_t>(out.colors.size());
        out.colors.push_back(palette[static_cast<size_t>(colorOf[static_cast<size_t>(r)])]);
        out.areas.push_back(0);
        out.boxes.push_back({x, y, x, y});
      }
      label = k;
      PixelBox& b = out.boxes[static_cast<size_t>(k)];
      b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
      ++out.areas[static_cast<size_t>(k)];
    }
  return out;
}

}  // namespace kp
