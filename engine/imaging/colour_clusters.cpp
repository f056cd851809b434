/*
 * Groups histogram bins greedily into main colours, and tests whether a colour lies between two
 * larger clusters. clusterHistogram visits bins from most to least frequent, so large bins seed
 * clusters and smaller ones merge into them or are swallowed by the given existing clusters.
 */
#include "engine/imaging/colour_clusters.h"

#include <algorithm>
#include <numeric>

namespace kp {

double distance2(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

std::vector<ColourCluster> clusterHistogram(const ColourHistogram& histogram, int32_t maxClusters,
                                            const std::vector<ColourCluster>& existing, double radius) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < static_cast<int32_t>(histogram.bins.size()); ++i)
    if (histogram.bins[i].count > 0) order.push_back(i);
  // stable_sort keeps ascending bin index among equal counts, so the visit order, and with it the
  // resulting clusters, is deterministic.
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return histogram.bins[a].count > histogram.bins[b].count; });
  std::vector<std::array<double, 3>> existingMeans;
  for (const ColourCluster& c : existing) existingMeans.push_back(c.mean());
  const double r2 = radius * radius;
  std::vector<ColourCluster> fresh;
  std::vector<std::array<double, 3>> freshMeans;
  for (const int32_t i : order) {
    const ColourCluster& bin = histogram.bins[i];
    const std::array<double, 3> m = bin.mean();
    double best = -1;
    int32_t nearest = -1;  // index into existing, then fresh after them
    // Existing clusters take the first indices and new ones follow. Because the comparison is
    // strict, the first index wins on equal distances.
    for (size_t k = 0; k < existingMeans.size() + freshMeans.size(); ++k) {
      const double d = distance2(m, k < existingMeans.size() ? existingMeans[k] : freshMeans[k - existingMeans.size()]);
      if (nearest < 0 || d < best) {
        best = d;
        nearest = static_cast<int32_t>(k);
      }
    }
    const bool nearestIsFresh = nearest >= static_cast<int32_t>(existingMeans.size());
    // Once maxClusters new clusters exist, a bin whose nearest cluster is new joins it whatever
    // the distance. The mean is refreshed, so later bins compare against the grown cluster.
    if (nearestIsFresh && (best <= r2 || static_cast<int32_t>(fresh.size()) >= maxClusters)) {
      ColourCluster& c = fresh[nearest - existingMeans.size()];
      for (int k = 0; k < 3; ++k) c.sum[k] += bin.sum[k];
      c.count += bin.count;
      freshMeans[nearest - existingMeans.size()] = c.mean();
    } else if (nearest >= 0 && !nearestIsFresh && best <= r2) {
      continue;  // already described by an existing colour
    } else {
      fresh.push_back(bin);
      freshMeans.push_back(m);
    }
  }
  std::stable_sort(fresh.begin(), fresh.end(), [](const ColourCluster& a, const ColourCluster& b) { return a.count > b.count; });
  return fresh;
}

bool isBlend(const std::array<double, 3>& colour, int64_t count, const std::vector<ColourCluster>& clusters) {
  for (size_t i = 0; i < clusters.size(); ++i) {
    for (size_t j = i + 1; j < clusters.size(); ++j) {
      // Both clusters must hold at least four times the colour's members; for example, a count of
      // 100 needs 400 in each.
      if (std::min(clusters[i].count, clusters[j].count) < 4 * count) continue;
      const std::array<double, 3> a = clusters[i].mean(), b = clusters[j].mean();
      const std::array<double, 3> d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      // 1600 is 40 squared, so pairs whose means are closer than 40 are skipped.
      if (len2 < 1600) continue;
      const std::array<double, 3> ca{colour[0] - a[0], colour[1] - a[1], colour[2] - a[2]};
      // t is the colour's projection onto the segment as a fraction of its length; only 0.1..0.9
      // counts.
      const double t = (ca[0] * d[0] + ca[1] * d[1] + ca[2] * d[2]) / len2;
      if (t < 0.1 || t > 0.9) continue;
      const std::array<double, 3> onLine{a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
      // 196 is 14 squared, the allowed distance from the segment.
      if (distance2(colour, onLine) <= 196) return true;
    }
  }
  return false;
}

}  // namespace kp
