#include "engine/encode/huffman.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace kp {

void huffmanLengths(std::span<const uint32_t> freq, int32_t maxBits, std::span<uint8_t> lengths) {
  const int32_t n = static_cast<int32_t>(freq.size());
  std::fill(lengths.begin(), lengths.end(), uint8_t{0});
  // (frequency, symbol) ascending; the symbol breaks ties so the order, and the code, are total.
  std::vector<std::pair<uint32_t, int32_t>> leaves;
  leaves.reserve(n);
  for (int32_t s = 0; s < n; ++s)
    if (freq[s] > 0) leaves.push_back({freq[s], s});
  for (int32_t s = 0; leaves.size() < 2; ++s)
    if (freq[s] == 0) leaves.push_back({0, s});
  std::sort(leaves.begin(), leaves.end());
  const int32_t m = static_cast<int32_t>(leaves.size());

  // Two-queue merge: leaves in order, internal nodes are created in order of weight too.
  std::vector<uint64_t> weight(2 * m - 1);
  std::vector<int32_t> parent(2 * m - 1, 0);
  for (int32_t i = 0; i < m; ++i) weight[i] = leaves[i].first;
  int32_t leaf = 0, inner = m;
  for (int32_t next = m; next < 2 * m - 1; ++next) {
    uint64_t w = 0;
    for (int k = 0; k < 2; ++k) {
      const bool takeLeaf = leaf < m && (inner >= next || weight[leaf] <= weight[inner]);
      const int32_t child = takeLeaf ? leaf++ : inner++;
      parent[child] = next;
      w += weight[child];
    }
    weight[next] = w;
  }
  std::vector<int32_t> depth(2 * m - 1, 0);
  for (int32_t i = 2 * m - 3; i >= 0; --i) depth[i] = depth[parent[i]] + 1;

  // Lengths above maxBits are cut down, then the Kraft sum is restored by lengthening the
  // deepest shorter codes: each step moves one code from maxBits and splits a shorter one.
  std::array<int32_t, 64> count{};
  for (int32_t i = 0; i < m; ++i) ++count[std::min(depth[i], maxBits)];
  uint64_t kraft = 0;
  for (int32_t len = 1; len <= maxBits; ++len) kraft += uint64_t(count[len]) << (maxBits - len);
  while (kraft > (uint64_t{1} << maxBits)) {
    --count[maxBits];
    for (int32_t len = maxBits - 1; len > 0; --len)
      if (count[len] > 0) {
        --count[len];
        count[len + 1] += 2;
        break;
      }
    --kraft;
  }
  // The least frequent symbols get the longest codes.
  int32_t i = 0;
  for (int32_t len = maxBits; len >= 1; --len)
    for (int32_t k = 0; k < count[len]; ++k) lengths[leaves[i++].second] = static_cast<uint8_t>(len);
  assert(i == m);
}

void huffmanCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes) {
  std::array<uint32_t, 17> count{}, next{};
  for (uint8_t len : lengths) ++count[len];
  count[0] = 0;
  uint32_t code = 0;
  for (int32_t len = 1; len <= 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (size_t s = 0; s < lengths.size(); ++s) {
    const int32_t len = lengths[s];
    if (len == 0) {
      codes[s] = 0;
      continue;
    }
    uint32_t c = next[len]++, r = 0;
    for (int32_t b = 0; b < len; ++b, c >>= 1) r = (r << 1) | (c & 1);
    codes[s] = static_cast<uint16_t>(r);
  }
}

}  // namespace kp
