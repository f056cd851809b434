// Every stream our compressor writes must inflate with zlib to the exact input.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/encode/deflate.h"
#include "engine/encode/test_images.h"

namespace kp {
namespace {

std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& z, size_t expected) {
  // One spare byte past the expected size, so an overlong stream either fails with Z_BUF_ERROR or
  // comes back one byte longer and fails the caller's comparison, instead of being cut to exactly
  // the expected length.
  std::vector<uint8_t> out(expected + 1);
  uLongf n = out.size();
  const int rc = uncompress(out.data(), &n, z.data(), z.size());
  EXPECT_EQ(rc, Z_OK);
  out.resize(n);
  return out;
}

// Inputs that exercise each path: runs, short repeats, incompressible bytes, a small alphabet,
// window-sized periods, and sizes around the internal chunk and block limits.
std::vector<uint8_t> sample(testimg::Rng& rng, int kind, int64_t size) {
  std::vector<uint8_t> v(size);
  switch (kind) {
    case 0: for (auto& b : v) b = uint8_t(rng.next()); break;
    // Runs of 1 to 600 copies of one of four byte values; the last run is cut off at `size`.
    case 1: for (int64_t i = 0; i < size;) { const uint8_t b = uint8_t(rng.below(4)); int64_t n = 1 + rng.below(600); while (n-- && i < size) v[i++] = b; } break;
    case 2: for (auto& b : v) b = uint8_t("AB\0\xff"[rng.below(4)]); break;
    // The first `period` bytes (1 to 40000) are random and every later byte repeats the one
    // `period` back, so some periods lie within the 32768-byte distance limit and some beyond it.
    case 3: { const int64_t period = 1 + rng.below(40000); for (int64_t i = 0; i < size; ++i) v[i] = i < period ? uint8_t(rng.next()) : v[i - period]; break; }
    // About one byte in three is random; the others copy the byte four back, which gives short
    // repeats.
    default: for (int64_t i = 0; i < size; ++i) v[i] = uint8_t(rng.below(3) == 0 ? rng.next() : (i >= 4 ? v[i - 4] : 0)); break;
  }
  return v;
}

TEST(DeflateNative, RandomInputsInflateWithZlib) {
  testimg::Rng rng{12345};
  // 0 to 5 take in the empty input and inputs around the 3-byte minimum match; 65536 and 262144
  // each appear with the sizes one below and one above.
  const int64_t sizes[] = {0, 1, 2, 3, 4, 5, 100, 65535, 65536, 65537, 262143, 262144, 262145, 300000, 1 << 20};
  for (int kind = 0; kind < 5; ++kind)
    for (int64_t size : sizes) {
      const std::vector<uint8_t> in = sample(rng, kind, size);
      const std::vector<uint8_t> z = zlibCompress(in);
      ASSERT_EQ(inflateAll(z, in.size()), in) << "kind " << kind << " size " << size;
    }
  for (int i = 0; i < 200; ++i) {
    const std::vector<uint8_t> in = sample(rng, rng.below(5), rng.below(70000));
    ASSERT_EQ(inflateAll(zlibCompress(in), in.size()), in) << "case " << i;
  }
}

TEST(DeflateNative, LongRunsCompressLikeZlib) {
  const std::vector<uint8_t> zeros(20'000'000, 0);
  const std::vector<uint8_t> z = zlibCompress(zeros);
  EXPECT_EQ(inflateAll(z, zeros.size()), zeros);
  uLongf refSize = compressBound(zeros.size());
  std::vector<uint8_t> ref(refSize);
  ASSERT_EQ(compress2(ref.data(), &refSize, zeros.data(), zeros.size(), 6), Z_OK);
  EXPECT_LE(z.size(), refSize * 1.15) << "ours " << z.size() << " zlib " << refSize;
}

}  // namespace
}  // namespace kp
