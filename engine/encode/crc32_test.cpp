/*
 * Checks the CRC against known values and that continuing from a prefix's CRC gives the whole
 * buffer's.
 */
#include "engine/encode/crc32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kp {
namespace {

std::span<const uint8_t> bytesOf(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(Crc32, KnownValues) {
  struct Case { std::string_view text; uint32_t crc; };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},  // the check value of CRC-32/ISO-HDLC
      {"IEND", 0xAE426082u},       // every PNG ends with this CRC
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(crc32(bytesOf(c.text)), c.crc) << c.text;
}

TEST(Crc32, ContinuingEqualsWhole) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 3));
  // Cuts near 8 fall on both sides of the eight-byte step, exercising the tail loop and the main
  // loop; cut 1000 continues over nothing and must return the prefix's value unchanged.
  for (size_t cut : {0, 1, 7, 8, 9, 500, 999, 1000}) {
    const uint32_t first = crc32(std::span(data).first(cut));
    EXPECT_EQ(crc32Update(first, std::span(data).subspan(cut)), crc32(data)) << cut;
  }
}

}  // namespace
}  // namespace kp
