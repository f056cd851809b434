#include "engine/encode/png_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kp {
namespace {

enum : uint8_t { kSub = 1, kUp = 2, kPaeth = 4 };
constexpr uint64_t kPaethBusyCost = 2;  // mean cost per byte of the better of Sub and Up
constexpr uint64_t kPaethToneCost = 16;  // mean cost per nonzero byte

// |v| with v read as a signed byte, 0..128: min(v, -v) in unsigned bytes.
[[nodiscard]] inline uint8_t cost(uint8_t v) {
  const uint8_t n = static_cast<uint8_t>(-v);
  return v < n ? v : n;
}

// Sums of costs are kept per block of 256 bytes in 16 bits (at most 256 × 128), so the Paeth
// loop stays in 16-bit vector lanes, natively and in wasm.
constexpr int32_t kBlock = 256;

struct Tally {
  uint64_t cost = 0, zeros = 0;
};

// Vector types of the compiler (GCC and clang alike): native SSE and wasm simd128 from one source.
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

[[nodiscard]] inline U8x16 load16(const uint8_t* p) {
  U8x16 v;
  std::memcpy(&v, p, 16);
  return v;
}

// The 16 bytes of v summed in pairs into 8 lanes of 16 bits (each at most 2 × 255).
[[nodiscard]] inline U16x8 pairSums(U8x16 v) {
  const U16x8 w = reinterpret_cast<U16x8>(v);
  return (w & 0xFF) + (w >> 8);
}

void addLanes(Tally& t, const U16x8& costs, const U8x16& zeros) {
  for (int32_t k = 0; k < 8; ++k) t.cost += costs[k];
  for (int32_t k = 0; k < 16; ++k) t.zeros += zeros[k];
}

// Sub and Up of a row in one pass, 16 bytes a step, each tallied: costs summed in 16-bit lanes
// (at most 256 per step), zero bytes counted in 8-bit lanes, so at most 255 steps between
// reductions.
void filterSubUp(const uint8_t* x, const uint8_t* up, int64_t n, int32_t bpp, uint8_t* sub, uint8_t* upOut, Tally& ts,
                 Tally& tu) {
  auto scalar = [&](int64_t i, uint8_t left) {
    sub[i] = static_cast<uint8_t>(x[i] - left);
    upOut[i] = static_cast<uint8_t>(x[i] - up[i]);
    ts.cost += cost(sub[i]), ts.zeros += sub[i] == 0;
    tu.cost += cost(upOut[i]), tu.zeros += upOut[i] == 0;
  };
  const int64_t head = std::min<int64_t>(bpp, n);
  for (int64_t i = 0; i < head; ++i) scalar(i, 0);
  int64_t i = head;
  while (n - i >= 16) {
    const int64_t steps = std::min<int64_t>((n - i) / 16, 255);
    U16x8 subCost{}, upCost{};
    U8x16 subZeros{}, upZeros{};
    for (int64_t k = 0; k < steps; ++k, i += 16) {
      const U8x16 cur = load16(x + i);
      const U8x16 a = cur - load16(x + i - bpp), b = cur - load16(up + i);
      std::memcpy(sub + i, &a, 16);
      std::memcpy(upOut + i, &b, 16);
      const U8x16 na = -a, nb = -b;
      subCost += pairSums(a < na ? a : na);
      upCost += pairSums(b < nb ? b : nb);
      subZeros -= reinterpret_cast<U8x16>(a == 0);  // a true lane is all ones: -1
      upZeros -= reinterpret_cast<U8x16>(b == 0);
    }
    addLanes(ts, subCost, subZeros);
    addLanes(tu, upCost, upZeros);
  }
  for (; i < n; ++i) scalar(i, x[i - bpp]);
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
  uint64_t total = 0;
  for (int64_t i = 0; i < head; ++i) total += cost(out[i] = static_cast<uint8_t>(x[i] - up[i]));
  for (int64_t s = head; s < n; s += kBlock) {
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(kBlock, n - s));
    const uint8_t *p = x + s, *u = up + s;
    uint8_t* o = out + s;
    uint16_t sum = 0;
    for (int32_t i = 0; i < len; ++i) {
      o[i] = static_cast<uint8_t>(p[i] - paeth(p[i - bpp], u[i], u[i - bpp]));
      sum = static_cast<uint16_t>(sum + cost(o[i]));
    }
    total += sum;
  }
  return total;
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
  Tally sub, upT;
  filterSubUp(x, up, rowBytes_, bpp_, out_[0].data() + 1, out_[1].data() + 1, sub, upT);
  const int best = upT.cost < sub.cost ? 1 : 0;
  const Tally& b = best ? upT : sub;
  // Paeth, the dearest, predicts continuous tone: it is tried on busy rows (a mean cost above 2)
  // whose nonzero residuals are small (below 16 on average), as in photographs and gradients. Dot
  // screens leave few but large residuals, at the dots' edges; deflate finds their repeats whatever
  // the filter, and there Paeth's smaller sums compress worse (a dot field grows by 3%).
  const uint64_t n = static_cast<uint64_t>(rowBytes_);
  if (b.cost > kPaethBusyCost * n && b.cost < kPaethToneCost * (n - b.zeros) &&
      filterPaeth(x, up, rowBytes_, bpp_, out_[2].data() + 1) < b.cost)
    return out_[2];
  return out_[best];
}

}  // namespace kp
