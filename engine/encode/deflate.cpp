#include "engine/encode/deflate.h"

#include <algorithm>
#include <cstring>

#include "engine/encode/deflate_block.h"

namespace kp {
namespace {

using namespace deflate;

constexpr int32_t kWindow = kMaxDistance;
constexpr int32_t kChunk = 1 << 18;        // new input matched at a time, after the window
constexpr int32_t kBlockSymbols = 1 << 15;  // symbols per block at most
constexpr int32_t kHashBits = 14;
constexpr int32_t kWays = 4;  // positions remembered per hash bucket, newest first
constexpr int32_t kNoPosition = -2 * kWindow;  // older than any allowed distance
constexpr int32_t kRebaseAfter = 1 << 30;      // bytes slid before the hash table is rebased

[[nodiscard]] inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
[[nodiscard]] inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
[[nodiscard]] inline uint32_t hash4(const uint8_t* p) { return (load32(p) * 2654435761u) >> (32 - kHashBits); }

// Bytes equal between a and b, at most `limit`. Reads may run up to 7 bytes past `limit`; the
// buffer keeps that much padding.
[[nodiscard]] inline int32_t matchLength(const uint8_t* a, const uint8_t* b, int32_t limit) {
  int32_t n = 0;
  while (n < limit) {
    const uint64_t diff = load64(a + n) ^ load64(b + n);
    if (diff != 0) return std::min(limit, n + (__builtin_ctzll(diff) >> 3));
    n += 8;
  }
  return limit;
}

// Vector types of the compiler (GCC and clang alike): native SSE and wasm simd128 from one source.
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using U32x16 = uint32_t __attribute__((vector_size(64)));

// Sixteen bytes per step in lanes: `sums` adds each step's bytes and `prior` adds `sums` before
// each step, so the weighted sum needs no multiply per byte. Rounds of 16 steps keep both in 16
// bits (at most 255 × 16 × 15 / 2); 336 steps (5,376 bytes) at most before reducing, so the
// 32-bit totals cannot overflow. About 4x the plain loop.
uint32_t adler32Update(uint32_t adler, std::span<const uint8_t> bytes) {
  constexpr int32_t kLanes = 16, kRound = 16;
  constexpr int64_t kMaxSteps = 336;
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const uint8_t* p = bytes.data();
  int64_t n = static_cast<int64_t>(bytes.size());
  while (n >= kLanes) {
    const int64_t steps = std::min(n / kLanes, kMaxSteps);
    U32x16 sums{}, prior{};
    for (int64_t done = 0; done < steps;) {
      const int32_t r = static_cast<int32_t>(std::min<int64_t>(steps - done, kRound));
      U16x16 roundSums{}, roundPrior{};
      for (int32_t j = 0; j < r; ++j, p += kLanes) {
        U8x16 v;
        std::memcpy(&v, p, kLanes);
        roundPrior += roundSums;
        roundSums += __builtin_convertvector(v, U16x16);
      }
      prior += static_cast<uint32_t>(r) * sums + __builtin_convertvector(roundPrior, U32x16);
      sums += __builtin_convertvector(roundSums, U32x16);
      done += r;
    }
    // Byte t of step j weighs k - (16j + t) = 16 (steps - 1 - j) + (16 - t).
    uint64_t sum = 0, weighted = 0;
    for (int32_t t = 0; t < kLanes; ++t) {
      sum += sums[t];
      weighted += kLanes * uint64_t{prior[t]} + uint64_t(kLanes - t) * sums[t];
    }
    const int64_t k = steps * kLanes;
    b = (b + uint64_t(k) * a + weighted) % 65521;
    a = (a + sum) % 65521;
    n -= k;
  }
  for (; n > 0; --n) b += a += *p++;  // fewer than 16 bytes: no overflow
  return static_cast<uint32_t>(b % 65521 << 16 | a % 65521);
}

}  // namespace

struct ZlibEncoder::State {
  ByteSink sink;
  std::vector<uint8_t> buf = std::vector<uint8_t>(kWindow + kChunk + 8);  // window, new input, padding
  int32_t end = 0;         // bytes held in buf
  int32_t matched = 0;     // bytes of buf already turned into symbols
  int32_t blockStart = 0;  // first byte of the block being gathered
  // Hash buckets of positions, each stored as its place in buf plus `slid`, the bytes the window
  // has slid since the table was last rebased: sliding leaves the table alone (rebased every GiB).
  std::vector<int32_t> head = std::vector<int32_t>(size_t{kWays} << kHashBits, kNoPosition);
  int32_t slid = 0;

  void remember(int32_t q) {
    int32_t* bucket = head.data() + size_t{hash4(buf.data() + q)} * kWays;
    for (int32_t i = kWays - 1; i > 0; --i) bucket[i] = bucket[i - 1];
    bucket[0] = q + slid;
  }
  std::vector<Symbol> symbols = std::vector<Symbol>(kBlockSymbols);
  int32_t symbolCount = 0;
  BlockStats stats;
  BitWriter out{2 * kChunk};
  uint32_t adler = 1;
  bool finished = false;

  void literal(uint8_t byte) {
    symbols[symbolCount++] = {byte, 0};
    ++stats.litLen[byte];
  }
  void match(int32_t length, int32_t distance) {
    symbols[symbolCount++] = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    const int32_t lc = kLengthCode[length], dc = distCode(distance);
    ++stats.litLen[257 + lc];
    ++stats.dist[dc];
    stats.extraBits += kLengthExtra[lc] + kDistExtra[dc];
  }
  void flushBlock(bool final) {
    writeBlock(out, std::span(symbols).first(symbolCount), stats,
               std::span(buf).subspan(blockStart, matched - blockStart), final);
    symbolCount = 0;
    stats = {};
    blockStart = matched;
    if (!out.written().empty()) sink(out.written());
    out.drain();
  }
  void matchInput();
  void slideWindow();
};

// Greedy parse of buf[matched, end): at each position the longest of a run of the previous byte,
// the last two match distances (periodic art such as dot screens repeats them), the positions
// remembered for the next four bytes and for the four bytes ending a short run.
void ZlibEncoder::State::matchInput() {
  const uint8_t* b = buf.data();
  int32_t p = matched;
  int32_t recent[2] = {1, 1};
  while (p < end) {
    if (symbolCount + 2 > kBlockSymbols) {
      matched = p;
      flushBlock(false);
    }
    const int32_t left = std::min(end - p, kMaxMatch);
    if (left < 4) {
      literal(b[p++]);
      continue;
    }
    // A run of the previous byte (flat areas and transparency after PNG filtering). Unless it
    // reaches the longest match, a repeat further back may be longer, so the hash is asked too.
    int32_t runLength = 0;
    if (p > 0 && load32(b + p) == load32(b + p - 1)) {
      runLength = 4 + matchLength(b + p + 4, b + p + 3, left - 4);
      if (runLength == left) {
        match(runLength, 1);
        p += runLength;
        remember(p - 4);
        continue;
      }
    }
    int32_t length = runLength, distance = 1;
    // Among equal lengths the nearest wins: short distances take fewer bits. Once there is a match
    // of `length` bytes, a farther candidate can only win by matching byte `length` too and a
    // nearer one byte `length - 1`, so that byte is compared first (periodic art such as a dot
    // screen offers many candidates, most of them no better).
    auto consider = [&](int32_t d) {
      if (d <= 0 || d > p || d > kWindow || d == distance) return;
      if (length >= 4) {
        const int32_t decisive = d < distance ? length - 1 : length;
        if (decisive >= left || b[p - d + decisive] != b[p + decisive]) return;
      }
      if (load32(b + p - d) != load32(b + p)) return;
      const int32_t len = 4 + matchLength(b + p + 4, b + p - d + 4, left - 4);
      if (len > length || (len == length && d < distance)) length = len, distance = d;
    };
    consider(recent[0]);
    consider(recent[1]);
    {
      int32_t* bucket = head.data() + size_t{hash4(b + p)} * kWays;
      for (int32_t i = 0; i < kWays; ++i) consider(p + slid - bucket[i]);
      for (int32_t i = kWays - 1; i > 0; --i) bucket[i] = bucket[i - 1];
      bucket[0] = p + slid;
    }
    if (runLength > 0 && runLength < left - 4) {
      // Transparent gaps between dots: the run's own bytes match anywhere, but the four bytes
      // where it ends say which earlier gap it repeats. Probe there, then compare from p.
      const int32_t q = p + runLength - 1;
      int32_t* bucket = head.data() + size_t{hash4(b + q)} * kWays;
      for (int32_t i = 0; i < kWays; ++i) consider(q + slid - bucket[i]);
    }
    if (length >= 4) {
      if (distance != recent[0]) recent[1] = recent[0], recent[0] = distance;
      match(length, distance);
      // Positions inside short matches feed the table; long ones only their tail (speed).
      const int32_t last = p + length;
      for (int32_t q = length < 16 ? p + 1 : last - 3; q < last && q + 4 <= end; ++q) remember(q);
      p = last;
      continue;
    }
    literal(b[p++]);
  }
  matched = p;
}

// Keeps the last window of input at the front of the buffer, for matches into it.
void ZlibEncoder::State::slideWindow() {
  const int32_t shift = end - kWindow;
  if (shift <= 0) return;
  std::memmove(buf.data(), buf.data() + shift, kWindow);
  slid += shift;
  if (slid > kRebaseAfter) {
    for (int32_t& h : head) h = std::max(h - slid, kNoPosition);
    slid = 0;
  }
  end -= shift;
  matched -= shift;
  blockStart -= shift;
}

ZlibEncoder::ZlibEncoder(ByteSink sink) : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  const uint8_t header[2] = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  state_->sink(header);
}

ZlibEncoder::~ZlibEncoder() = default;

void ZlibEncoder::write(std::span<const uint8_t> bytes) {
  State& s = *state_;
  s.adler = adler32Update(s.adler, bytes);
  while (!bytes.empty()) {
    const int32_t room = static_cast<int32_t>(s.buf.size()) - 8 - s.end;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size(), static_cast<size_t>(room)));
    std::memcpy(s.buf.data() + s.end, bytes.data(), static_cast<size_t>(n));
    s.end += n;
    bytes = bytes.subspan(static_cast<size_t>(n));
    if (s.end + 8 == static_cast<int32_t>(s.buf.size())) {
      s.matchInput();
      s.flushBlock(false);
      s.slideWindow();
    }
  }
}

void ZlibEncoder::finish() {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  s.matchInput();
  s.flushBlock(true);
  s.out.alignToByte();
  for (int k = 3; k >= 0; --k) s.out.put((s.adler >> (8 * k)) & 0xFF, 8);
  s.sink(s.out.written());
  s.out.drain();
}

std::vector<uint8_t> zlibCompress(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  ZlibEncoder encoder(appendTo(out));
  encoder.write(bytes);
  encoder.finish();
  return out;
}

}  // namespace kp
