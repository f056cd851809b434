#include "engine/encode/png_filter.h"

#include <cstdlib>
#include <cstring>

namespace kp {
namespace {

enum : uint8_t { kSub = 1, kUp = 2, kPaeth = 4 };

[[nodiscard]] inline uint32_t cost(uint8_t v) { return v < 128 ? v : 256u - v; }

uint64_t filterSub(const uint8_t* x, int64_t n, int32_t bpp, uint8_t* out) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < bpp && i < n; ++i) sum += cost(out[i] = x[i]);
  for (int64_t i = bpp; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(x[i] - x[i - bpp]));
  return sum;
}

uint64_t filterUp(const uint8_t* x, const uint8_t* up, int64_t n, uint8_t* out) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(x[i] - up[i]));
  return sum;
}

[[nodiscard]] inline uint8_t paeth(int32_t a, int32_t b, int32_t c) {
  const int32_t pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

uint64_t filterPaeth(const uint8_t* x, const uint8_t* up, int64_t n, int32_t bpp, uint8_t* out) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < bpp && i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(x[i] - up[i]));
  for (int64_t i = bpp; i < n; ++i)
    sum += cost(out[i] = static_cast<uint8_t>(x[i] - paeth(x[i - bpp], up[i], up[i - bpp])));
  return sum;
}

}  // namespace

RowFilter::RowFilter(int64_t rowBytes, int32_t bytesPerPixel) : rowBytes_(rowBytes), bpp_(bytesPerPixel) {
  const uint8_t types[3] = {kSub, kUp, kPaeth};
  for (int k = 0; k < 3; ++k) {
    out_[k].assign(static_cast<size_t>(rowBytes + 1), 0);
    out_[k][0] = types[k];
  }
}

std::span<const uint8_t> RowFilter::filter(std::span<const uint8_t> row, std::span<const uint8_t> above) {
  const uint8_t* x = row.data();
  const uint8_t* up = above.data();
  if (std::memcmp(x, up, static_cast<size_t>(rowBytes_)) == 0) {
    std::memset(out_[1].data() + 1, 0, static_cast<size_t>(rowBytes_));
    return out_[1];
  }
  const uint64_t costs[3] = {filterSub(x, rowBytes_, bpp_, out_[0].data() + 1),
                             filterUp(x, up, rowBytes_, out_[1].data() + 1),
                             filterPaeth(x, up, rowBytes_, bpp_, out_[2].data() + 1)};
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (costs[k] < costs[best]) best = k;
  return out_[best];
}

}  // namespace kp
