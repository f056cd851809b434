// Native tests only: a written PNG read back by libpng, the independent decoder the tests trust —
// its pixels in the asked libpng format and its resolution chunk.
#pragma once

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kp::testing {

struct LibpngImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // in the asked format, rows packed
  png_uint_32 ppmX = 0, ppmY = 0;
  int unit = -1;
};

inline LibpngImage readWithLibpng(const std::vector<uint8_t>& bytes, png_uint_32 format) {
  LibpngImage out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = format;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr));
  out.width = int32_t(image.width), out.height = int32_t(image.height);

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
  } reader{&bytes};
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep to, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    std::copy_n(r->bytes->data() + r->at, n, to);
    r->at += n;
  });
  png_read_info(png, info);
  EXPECT_TRUE(png_get_pHYs(png, info, &out.ppmX, &out.ppmY, &out.unit));
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace kp::testing
