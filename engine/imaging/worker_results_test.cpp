/*
 * Checks that packLevels writes a parseable table whose offsets are aligned, lie past the table
 * and hold each level's exact pixels. Also checks that headerProbeToJson gives dimensions, a byte
 * request, an orientation field or the budget error.
 */
#include "engine/imaging/worker_results.h"

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/imaging/reduce.h"

namespace {

TEST(PackLevels, TableThenAlignedPixelsOfEveryLevel) {
  kp::Raster working(37, 23);
  // Odd sizes and varying bytes make any misplaced or padded pixels show up in the comparison.
  for (size_t i = 0; i < working.pixels.size(); ++i) working.pixels[i] = static_cast<uint8_t>(i * 7);
  const std::vector<kp::Raster> levels = kp::buildLevels(working.view());
  const std::string packed = kp::packLevels(levels);
  uint32_t tableBytes = 0;
  // Reads the little-endian table length from the first four bytes.
  for (int i = 0; i < 4; ++i) tableBytes |= uint32_t(uint8_t(packed[i])) << (8 * i);
  const kp::JsonValue table = kp::parseJson(std::string_view(packed).substr(4, tableBytes), "tabela");
  EXPECT_EQ(table.find("width")->number, 37);
  EXPECT_EQ(table.find("height")->number, 23);
  const auto& list = table.find("levels")->items;
  ASSERT_EQ(list.size(), levels.size());
  for (size_t k = 0; k < levels.size(); ++k) {
    const auto offset = static_cast<size_t>(list[k].find("offset")->number);
    const auto size = static_cast<size_t>(list[k].find("size")->number);
    EXPECT_EQ(list[k].find("w")->number, levels[k].width);
    EXPECT_EQ(list[k].find("h")->number, levels[k].height);
    EXPECT_EQ(offset % 16, 0u);
    EXPECT_GE(offset, 4 + tableBytes);
    ASSERT_EQ(size, levels[k].pixels.size());
    ASSERT_LE(offset + size, packed.size());
    EXPECT_EQ(packed.compare(offset, size, reinterpret_cast<const char*>(levels[k].pixels.data()), size), 0);
  }
}

TEST(HeaderProbeToJson, DimensionsMoreBytesOrTheBudgetError) {
  // Orientation defaults to 1, so no orientation field appears.
  EXPECT_EQ(kp::headerProbeToJson({kp::ImageHeader{kp::ImageFormat::webp, 640, 480}, 0}),
            R"({"format":"webp","width":640,"height":480})");
  EXPECT_EQ(kp::headerProbeToJson({std::nullopt, 131072}), R"({"needBytes":131072})");
  EXPECT_EQ(kp::headerProbeToJson({kp::ImageHeader{kp::ImageFormat::jpeg, 40, 30}, 0}, 6),
            R"({"format":"jpeg","width":40,"height":30,"orientation":6})");
  // 30000×30000 is expected to exceed the decode budget.
  EXPECT_THROW((void)kp::headerProbeToJson({kp::ImageHeader{kp::ImageFormat::png, 30000, 30000}, 0}), kp::UserError);
}

}  // namespace
