/*
 * Checks that checkedMul refuses negative factors and products beyond int64, and accepts products
 * past 32 bits.
 */
#include "engine/core/checked.h"

#include <gtest/gtest.h>

#include "engine/core/raster.h"

TEST(Checked, ProductsThatWrapAreRefused) {
  EXPECT_EQ(kp::checkedMul(46341, 46341), int64_t{2147488281});  // above 2^31: fine in 64 bits
  EXPECT_THROW((void)kp::checkedMul(int64_t{1} << 40, int64_t{1} << 30), kp::UserError);
  EXPECT_THROW((void)kp::checkedMul(-1, 4), kp::UserError);
  // 3600000000 is 4 × 30000², a size past 2^32 that must come back unwrapped.
  EXPECT_EQ(kp::Raster::byteSize(30000, 30000), int64_t{3600000000});
}
