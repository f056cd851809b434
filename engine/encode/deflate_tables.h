// Deflate's fixed tables (RFC 1951, 3.2.5): length and distance codes with their extra bits.
#pragma once
#include <array>
#include <cstdint>

namespace kp::deflate {

// The 286 literal/length symbols are the 256 bytes, end of block and 29 length codes; the
// code-length alphabet has 19 symbols.
inline constexpr int32_t kLitLenCodes = 286, kDistCodes = 30, kCodeLenCodes = 19;
inline constexpr int32_t kMinMatch = 3, kMaxMatch = 258, kMaxDistance = 32768;

inline constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                         15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<uint16_t, 30> kDistBase = {1,   2,   3,   4,    5,    7,    9,    13,    17,    25,
                                                       33,  49,  65,  97,   129,  193,  257,  385,   513,   769,
                                                       1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which the code-length code's lengths are sent.
inline constexpr std::array<uint8_t, 19> kCodeLenOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                          11, 4, 12, 3, 13, 2, 14, 1, 15};

// Length 3..258 -> index of its code among the 29 length codes.
inline constexpr std::array<uint8_t, 259> kLengthCode = [] {
  std::array<uint8_t, 259> t{};
  // Each code c owns the lengths from its base up to the next code's base, so length 12 gets code
  // 8 (base 11, one extra bit covering 11 and 12).
  for (int32_t c = 0; c < 29; ++c)
    for (int32_t len = kLengthBase[c]; len < (c + 1 < 29 ? kLengthBase[c + 1] : 259); ++len)
      t[len] = static_cast<uint8_t>(c);
  // Length 258 has code 28 of its own, with no extra bits, rather than being the top of code 27's
  // range.
  t[258] = 28;
  return t;
}();

// Distance 1..32768 -> code: entry d - 1 for d <= 256, else entry 256 + ((d - 1) >> 7).
inline constexpr std::array<uint8_t, 512> kDistCode = [] {
  std::array<uint8_t, 512> t{};
  for (int32_t c = 0; c < 30; ++c) {
    // lo and hi are 0-based distances (distance - 1); the last code ends at distance 32768.
    const int32_t lo = kDistBase[c] - 1, hi = (c + 1 < 30 ? kDistBase[c + 1] : 32769) - 1;
    for (int32_t d = lo; d < hi; ++d) {
      // From code 16 on, every range is a multiple of 128 and aligned to 128, so one entry per 128
      // distances suffices: distance 300 gives d = 299, entry 256 + (299 >> 7) = 258, code 16
      // (distances 257 to 384).
      if (d < 256) t[d] = static_cast<uint8_t>(c);
      else t[256 + (d >> 7)] = static_cast<uint8_t>(c);
    }
  }
  return t;
}();

// Precondition: distance is 1..32768, as for a match; the two lookups split at distance 256.
[[nodiscard]] inline int32_t distCode(int32_t distance) {
  const int32_t d = distance - 1;
  return d < 256 ? kDistCode[d] : kDistCode[256 + (d >> 7)];
}

}  // namespace kp::deflate
