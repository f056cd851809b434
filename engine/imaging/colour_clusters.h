// Colour histograms of 15-bit bins (5 bits per channel, red highest) that keep the exact channel sums
// of their members, and the greedy clustering of their bins into main colours.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace kp {

struct ColourCluster {
  std::array<int64_t, 3> sum{};  // exact channel sums of the members
  int64_t count = 0;
  [[nodiscard]] std::array<double, 3> mean() const {
    return {double(sum[0]) / count, double(sum[1]) / count, double(sum[2]) / count};
  }
};

struct ColourHistogram {
  std::vector<ColourCluster> bins = std::vector<ColourCluster>(32768);
  void add(const uint8_t* rgb) {
    ColourCluster& b = bins[(rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3];
    for (int k = 0; k < 3; ++k) b.sum[k] += rgb[k];
    ++b.count;
  }
};

// The non-empty bins, most frequent first, each joining the nearest cluster among `existing` and the new
// ones: a new cluster within `radius` (or any, once `maxClusters` new ones exist) takes it; an existing
// one within `radius` swallows it (dropped); otherwise it starts a new cluster. Returns the new clusters,
// largest first.
[[nodiscard]] std::vector<ColourCluster> clusterHistogram(const ColourHistogram& histogram, int32_t maxClusters,
                                                          const std::vector<ColourCluster>& existing, double radius);

// Whether a colour of `count` members lies between two much larger clusters (at least 4 × count each,
// at least 40 apart): on their segment between 10 % and 90 %, within 14 of it.
[[nodiscard]] bool isBlend(const std::array<double, 3>& colour, int64_t count, const std::vector<ColourCluster>& clusters);

[[nodiscard]] double distance2(const std::array<double, 3>& a, const std::array<double, 3>& b);

}  // namespace kp
