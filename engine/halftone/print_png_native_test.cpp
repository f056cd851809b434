// The streamed print PNG read back by libpng: its resolution chunk and its pixels are those of the
// print raster.
#include <png.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/halftone/export.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

struct DecodedPng {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA
  png_uint_32 ppmX = 0, ppmY = 0;
  int unit = -1;
};

DecodedPng decode(const std::vector<uint8_t>& bytes) {
  DecodedPng out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGBA;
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

TEST(PrintPngNative, LibpngReadsTheRasterAndTheResolution) {
  const Raster art = testing::twoBlockPicture(40, 20, 30, 8);
  HalftoneSettings original;
  original.processing = Processing::original, original.widthCm = 4;
  struct Case {
    HalftonePlan plan;
    double dpi;
    png_uint_32 ppm;  // round(dpi / 0.0254)
  };
  const Case cases[] = {
      {testing::uniformPlan(0.61, DotShape::circle, 35, 45, 2.5, 3), 379, 14921},
      {buildHalftonePlan(buildHalftoneSource(art.view(), {}), original, 2), 127, 5000},  // 5 print px per art px
  };
  std::vector<DecodedPng> decoded;
  for (const Case& c : cases) {
    const ExportSize size = exportSize(c.plan.widthCm, c.plan.heightCm, c.dpi);
    std::vector<uint8_t> bytes;
    writePrintPng(c.plan, size, appendTo(bytes));
    const DecodedPng& png = decoded.emplace_back(decode(bytes));
    EXPECT_EQ(png.width, size.widthPx);
    EXPECT_EQ(png.height, size.heightPx);
    EXPECT_EQ(png.pixels, renderForPrint(c.plan, size).pixels);
    EXPECT_EQ(png.ppmX, c.ppm);
    EXPECT_EQ(png.ppmY, c.ppm);
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
  }
  // The original plan prints the art itself: 200 × 100 px, the middle of the red block is its red,
  // the middle of the hole transparent.
  const DecodedPng& print = decoded[1];
  ASSERT_EQ(print.width, 200);
  ASSERT_EQ(print.height, 100);
  const uint8_t red[4] = {200, 40, 10, 255}, clear[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&print.pixels[4 * (52 * 200 + 52)], red, 4), 0);
  EXPECT_EQ(std::memcmp(&print.pixels[4 * (47 * 200 + 157)], clear, 4), 0);
}

}  // namespace
}  // namespace kp
