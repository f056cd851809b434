#include "engine/mockup/fabric.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/mockup/shirt_outline.h"

namespace kp {
namespace {

// The frozen fabric: totals of both maps and samples in a collar fold, a chest fold, the hem, a
// sleeve and the body. A change in the fold splatting, the waves or the lighting moves them.
TEST(Fabric, SnapshotOfTheShadingMaps) {
  const FabricMaps f = computeFabric();
  ASSERT_EQ(f.w, 1250);
  ASSERT_EQ(f.h, 1375);
  uint64_t shadowSum = 0, lightSum = 0;
  for (size_t i = 0; i < f.shadow.size(); ++i) shadowSum += f.shadow[i], lightSum += f.light[i];
  // Native and wasm use the same deterministic maths in the same order: the same bytes.
  EXPECT_EQ(shadowSum, 409949823u);
  EXPECT_EQ(lightSum, 18502302u);
  struct Sample {
    int32_t x, y, shadow, light;
  };
  const Sample samples[] = {{625, 300, 255, 39}, {400, 700, 255, 20}, {587, 970, 248, 0},  {800, 1000, 241, 0},
                            {150, 450, 237, 66}, {625, 180, 223, 50}, {300, 1200, 250, 18}, {1100, 450, 243, 123}};
  for (const Sample& s : samples) {
    const size_t i = static_cast<size_t>(s.y) * f.w + s.x;
    EXPECT_EQ(f.shadow[i], s.shadow) << s.x << "," << s.y;
    EXPECT_EQ(f.light[i], s.light) << s.x << "," << s.y;
  }
}

TEST(Fabric, NeutralOutsideTheSilhouetteAndShadedInside) {
  const FabricMaps f = computeFabric(0.5);
  const std::vector<uint8_t> cover = outlineCoverage(shirtSilhouette(), 0.5, f.w, f.h);
  int64_t darkInside = 0;
  for (size_t i = 0; i < cover.size(); ++i) {
    if (cover[i] <= 127) {
      EXPECT_EQ(f.shadow[i], 255);
      EXPECT_EQ(f.light[i], 0);
    } else if (f.shadow[i] < 200) {
      ++darkInside;
    }
  }
  EXPECT_GT(darkInside, 100);  // folds and the occlusion near the edges darken the shirt
}

}  // namespace
}  // namespace kp
