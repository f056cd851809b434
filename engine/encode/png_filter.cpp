#include "engine/encode/png_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kp {
namespace {

enum : uint8_t { kSub = 1, kUp = 2, kPaeth = 4 };
constexpr uint64_t kPaethWorthCost = 2;  // mean cost per byte of the better of Sub and Up

[[nodiscard]] inline uint32_t cost(uint8_t v) { return v < 128 ? v : 256u - v; }

// Runs `kernel(i)` (which writes out[i] and returns its cost) over [begin, n) in blocks whose
// costs fit 32 bits: narrow sums and indices keep the loops vectorised, in wasm too.
template <class Kernel>
uint64_t sumBlocks(int64_t begin, int64_t n, Kernel&& kernel) {
  constexpr int64_t kBlock = 1 << 16;
  uint64_t total = 0;
  for (int64_t s = begin; s < n; s += kBlock) {
    const int32_t len = static_cast<int32_t>(std::min(kBlock, n - s));
    uint32_t sum = 0;
    for (int32_t i = 0; i < len; ++i) sum += kernel(s, i);
    total += sum;
  }
  return total;
}

uint64_t filterSub(const uint8_t* x, int64_t n, int32_t bpp, uint8_t* out) {
  const int64_t head = std::min<int64_t>(bpp, n);
  uint64_t sum = 0;
  for (int64_t i = 0; i < head; ++i) sum += cost(out[i] = x[i]);
  return sum + sumBlocks(head, n, [&](int64_t s, int32_t i) {
           const uint8_t* p = x + s;
           return cost(out[s + i] = static_cast<uint8_t>(p[i] - p[i - bpp]));
         });
}

uint64_t filterUp(const uint8_t* x, const uint8_t* up, int64_t n, uint8_t* out) {
  return sumBlocks(0, n, [&](int64_t s, int32_t i) { return cost(out[s + i] = static_cast<uint8_t>(x[s + i] - up[s + i])); });
}

// 16-bit, branch-free form so the compiler turns the loop into vector selects.
[[nodiscard]] inline uint8_t paeth(int16_t a, int16_t b, int16_t c) {
  const int16_t p = static_cast<int16_t>(b - c), q = static_cast<int16_t>(a - c);
  const int16_t pa = p < 0 ? static_cast<int16_t>(-p) : p, pb = q < 0 ? static_cast<int16_t>(-q) : q;
  const int16_t r = static_cast<int16_t>(p + q), pc = r < 0 ? static_cast<int16_t>(-r) : r;
  const int16_t bc = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

uint64_t filterPaeth(const uint8_t* x, const uint8_t* up, int64_t n, int32_t bpp, uint8_t* out) {
  const int64_t head = std::min<int64_t>(bpp, n);
  uint64_t sum = 0;
  for (int64_t i = 0; i < head; ++i) sum += cost(out[i] = static_cast<uint8_t>(x[i] - up[i]));
  return sum + sumBlocks(head, n, [&](int64_t s, int32_t i) {
           const uint8_t *p = x + s, *u = up + s;
           return cost(out[s + i] = static_cast<uint8_t>(p[i] - paeth(p[i - bpp], u[i], u[i - bpp])));
         });
}

// Eight bytes at a time: the wasm C library compares memory one byte at a time.
bool sameBytes(const uint8_t* a, const uint8_t* b, int64_t n) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

RowFilter::RowFilter(int64_t rowBytes, int32_t bytesPerPixel) : rowBytes_(rowBytes), bpp_(bytesPerPixel) {
  const uint8_t types[3] = {kSub, kUp, kPaeth};
  for (int k = 0; k < 3; ++k) {
    out_[k].assign(static_cast<size_t>(rowBytes + 1), 0);
    out_[k][0] = types[k];
  }
  zeroUp_.assign(static_cast<size_t>(rowBytes + 1), 0);
  zeroUp_[0] = kUp;
}

std::span<const uint8_t> RowFilter::filter(std::span<const uint8_t> row, std::span<const uint8_t> above) {
  const uint8_t* x = row.data();
  const uint8_t* up = above.data();
  if (sameBytes(x, up, rowBytes_)) return zeroUp_;
  uint64_t costs[3] = {filterSub(x, rowBytes_, bpp_, out_[0].data() + 1), filterUp(x, up, rowBytes_, out_[1].data() + 1),
                       UINT64_MAX};
  // Paeth, the dearest, pays only on busy rows (photographs, gradients); on flat art Sub or Up
  // already leave little but zeros.
  if (std::min(costs[0], costs[1]) > static_cast<uint64_t>(rowBytes_) * kPaethWorthCost)
    costs[2] = filterPaeth(x, up, rowBytes_, bpp_, out_[2].data() + 1);
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (costs[k] < costs[best]) best = k;
  return out_[best];
}

}  // namespace kp
