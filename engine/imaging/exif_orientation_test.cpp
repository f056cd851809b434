#include "engine/imaging/exif_orientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void append(std::vector<uint8_t>& v, std::initializer_list<uint8_t> bytes) {
  for (const uint8_t b : bytes) v.push_back(b);
}

// SOI, an Exif APP1 whose IFD0 holds a few tags (orientation among them), then a frame header.
std::vector<uint8_t> jpegWithOrientation(uint16_t orientation, bool little) {
  std::vector<uint8_t> tiff = little ? std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}
                                     : std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8};
  auto u16 = [&](uint32_t v) {
    if (little) append(tiff, {uint8_t(v), uint8_t(v >> 8)});
    else append(tiff, {uint8_t(v >> 8), uint8_t(v)});
  };
  auto entry = [&](uint32_t tag, uint32_t value) {
    u16(tag), u16(3), u16(1), u16(0), u16(value), u16(0);  // SHORT, count 1 (two 16-bit halves of the count)
  };
  u16(2);
  entry(0x010f, 7);  // a make tag before it
  entry(0x0112, orientation);
  append(tiff, {0, 0, 0, 0});
  std::vector<uint8_t> b{0xff, 0xd8, 0xff, 0xe1};
  const size_t length = 2 + 6 + tiff.size();
  append(b, {uint8_t(length >> 8), uint8_t(length)});
  append(b, {'E', 'x', 'i', 'f', 0, 0});
  b.insert(b.end(), tiff.begin(), tiff.end());
  append(b, {0xff, 0xc0, 0, 11, 8, 0, 2, 0, 3, 1, 1, 0x11, 0});
  return b;
}

TEST(ExifOrientation, ReadFromEitherByteOrder) {
  for (const bool little : {true, false})
    for (uint16_t o = 1; o <= 8; ++o) EXPECT_EQ(kp::jpegOrientation(jpegWithOrientation(o, little)), o) << little;
  EXPECT_EQ(kp::jpegOrientation(jpegWithOrientation(9, true)), 1);
  std::vector<uint8_t> cut = jpegWithOrientation(6, true);
  cut.resize(30);  // the segment runs past the bytes: ignored
  EXPECT_EQ(kp::jpegOrientation(cut), 1);
  EXPECT_EQ(kp::jpegOrientation(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}), 1);
}

// A 3 × 2 image whose pixels are numbered 0..5 row by row, shown in each orientation.
TEST(ExifOrientation, AppliedAsDisplayed) {
  kp::Raster src(3, 2);
  for (int i = 0; i < 6; ++i) src.pixels[4 * i] = static_cast<uint8_t>(i);
  const std::vector<std::vector<int>> shown{
      {0, 1, 2, 3, 4, 5}, {2, 1, 0, 5, 4, 3}, {5, 4, 3, 2, 1, 0}, {3, 4, 5, 0, 1, 2},
      {0, 3, 1, 4, 2, 5}, {3, 0, 4, 1, 5, 2}, {5, 2, 4, 1, 3, 0}, {2, 5, 1, 4, 0, 3},
  };
  for (int o = 1; o <= 8; ++o) {
    const kp::Raster out = kp::applyOrientation(src.view(), o);
    EXPECT_EQ(out.width, o >= 5 ? 2 : 3) << o;
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(out.pixels[4 * i]);
    EXPECT_EQ(got, shown[o - 1]) << "orientation " << o;
  }
}

}  // namespace
