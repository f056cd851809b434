// The streamed print PNG read back by libpng: its resolution chunk and its pixels are those of the
// print raster.
#include <png.h>

#include <gtest/gtest.h>

#include "engine/halftone/export.h"
#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

TEST(PrintPngNative, LibpngReadsTheRasterAndTheResolution) {
  const HalftonePlan plan = testing::uniformPlan(0.61, DotShape::circle, 35, 45, 2.5, 3);
  const ExportSize size = exportSize(2.5, 3, 379);
  std::vector<uint8_t> bytes;
  writePrintPng(plan, size, appendTo(bytes));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(int32_t(image.width), size.widthPx);
  EXPECT_EQ(int32_t(image.height), size.heightPx);
  EXPECT_EQ(pixels, renderForPrint(plan, size).pixels);

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
  } reader{&bytes};
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    std::copy_n(r->bytes->data() + r->at, n, out);
    r->at += n;
  });
  png_read_info(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  ASSERT_TRUE(png_get_pHYs(png, info, &x, &y, &unit));
  EXPECT_EQ(x, 14921u);  // round(379 / 0.0254)
  EXPECT_EQ(y, 14921u);
  EXPECT_EQ(unit, PNG_RESOLUTION_METER);
  png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace
}  // namespace kp
