/*
 * Tests size fitting, pyramid sizes and reduced pixels: exact size rounding, 2×2 block means for
 * exact halvings, exact uniform colour at partial alpha, no colour bleed from transparent pixels,
 * thin images, and a fixed fingerprint. Inputs come from a seeded linear congruential generator,
 * so every run sees the same pixels.
 */
#include "engine/imaging/reduce.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"

#include <cstring>

namespace {

using kp::PixelSize;
using kp::Raster;

// Shifting right by 8 drops the low bits, which repeat with short periods in a power-of-two linear
// congruential generator.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

Raster noise(int32_t w, int32_t h, uint32_t seed, bool opaque) {
  Raster r(w, h);
  // Alpha is random as well, unless opaque is set, in which case every fourth byte is overwritten
  // with 255.
  for (auto& v : r.pixels) v = static_cast<uint8_t>(nextRandom(seed));
  if (opaque)
    for (int64_t i = 3; i < static_cast<int64_t>(r.pixels.size()); i += 4) r.pixels[i] = 255;
  return r;
}

TEST(FitSize, ScalesTheLongerSideAndNeverEnlarges) {
  struct Case { int32_t w, h, side; PixelSize expected; };
  // For 3000×2000 to 2048, the height is round(1365.33) = 1365. For 6000×4000 to 1000, 666.67
  // becomes 667. For 7×3 to 1, 0.43 rounds to 0 and is raised to the minimum of 1.
  for (const Case& c : {Case{3000, 2000, 2048, {2048, 1365}}, Case{2000, 3000, 2048, {1365, 2048}},
                        Case{1, 5000, 2048, {1, 2048}}, Case{5000, 1, 2048, {2048, 1}},
                        Case{4096, 3, 2048, {2048, 2}},  // 1.5 rounds up
                        Case{2048, 2048, 2048, {2048, 2048}}, Case{100, 50, 2048, {100, 50}},
                        Case{6000, 4000, 1000, {1000, 667}}, Case{7, 3, 1, {1, 1}}}) {
    EXPECT_EQ(kp::fitSize(c.w, c.h, c.side), c.expected) << c.w << "x" << c.h << " to " << c.side;
  }
  EXPECT_THROW((void)kp::fitSize(0, 10, 2048), kp::UserError);
  EXPECT_THROW((void)kp::fitSize(10, 10, 0), kp::UserError);
}

TEST(LevelSizes, HalveUntilASideIsTwoOrLessAtMostTwelve) {
  const std::vector<PixelSize> working{{2048, 1365}, {1024, 682}, {512, 341}, {256, 170}, {128, 85},
                                       {64, 42},     {32, 21},    {16, 10},   {8, 5},     {4, 2}};
  // Sides halve with floor (1365, 682, 341, …) and stop at 4×2, the first level with a side of 2
  // or less.
  EXPECT_EQ(kp::levelSizes(2048, 1365), working);
  EXPECT_EQ(kp::levelSizes(1, 2048), (std::vector<PixelSize>{{1, 2048}}));
  EXPECT_EQ(kp::levelSizes(3, 3), (std::vector<PixelSize>{{3, 3}, {1, 1}}));
  // 65536 halved eleven times is 32, so here the twelve-level cap ends the pyramid, not the side
  // rule.
  const auto huge = kp::levelSizes(65536, 65536);
  ASSERT_EQ(huge.size(), 12u);
  EXPECT_EQ(huge.back(), (PixelSize{32, 32}));
}

TEST(ReduceToFit, ReachesTheTargetAndBuildsThePyramid) {
  const Raster src = noise(3000, 2000, 7, false);
  const Raster working = kp::reduceToWorkingSize(src.view());
  EXPECT_EQ(working.width, 2048);
  EXPECT_EQ(working.height, 1365);
  const std::vector<Raster> levels = kp::buildLevels(working.view());
  const auto sizes = kp::levelSizes(2048, 1365);
  ASSERT_EQ(levels.size(), sizes.size());
  EXPECT_EQ(levels[0], working);
  for (size_t k = 0; k < sizes.size(); ++k) {
    EXPECT_EQ(levels[k].width, sizes[k].width);
    EXPECT_EQ(levels[k].height, sizes[k].height);
  }
}

TEST(ReduceToFit, ImageWithinTheLimitComesBackUnchanged) {
  const Raster src = noise(300, 200, 3, false);
  // 300×200 with a limit of 300 takes the copy path, so every byte matches, random alpha included.
  EXPECT_EQ(kp::reduceToFit(src.view(), 300), src);
}

// An exact 2:1 step is the plain mean of each 2×2 block (rounded half up) for opaque pixels.
TEST(ReduceToFit, HalvingIsTheExactBlockMean) {
  const Raster src = noise(64, 48, 11, true);
  // 64×48 to 32 is exactly one halving with no final resample.
  const Raster half = kp::reduceToFit(src.view(), 32);
  ASSERT_EQ(half.width, 32);
  ASSERT_EQ(half.height, 24);
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      for (int c = 0; c < 4; ++c) {
        const int sum = src.pixel(2 * x, 2 * y)[c] + src.pixel(2 * x + 1, 2 * y)[c] + src.pixel(2 * x, 2 * y + 1)[c] +
                        src.pixel(2 * x + 1, 2 * y + 1)[c];
        ASSERT_EQ(half.pixel(x, y)[c], (sum + 2) / 4) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST(ReduceToFit, UniformColourStaysExactAtEveryScale) {
  for (const uint8_t alpha : {uint8_t{255}, uint8_t{77}, uint8_t{1}}) {
    Raster src(997, 601);
    for (int64_t i = 0; i < static_cast<int64_t>(src.pixels.size()); i += 4) {
      src.pixels[i] = 17, src.pixels[i + 1] = 200, src.pixels[i + 2] = 99, src.pixels[i + 3] = alpha;
    }
    // 997×601 gives odd sizes, so these limits mix floor halvings with a final fractional
    // resample. Alpha 1 checks that colour survives even at almost no coverage.
    for (const int32_t side : {512, 300, 61}) {
      const Raster out = kp::reduceToFit(src.view(), side);
      for (int64_t i = 0; i < static_cast<int64_t>(out.pixels.size()); i += 4)
        ASSERT_EQ((std::array<int, 4>{out.pixels[i], out.pixels[i + 1], out.pixels[i + 2], out.pixels[i + 3]}),
                  (std::array<int, 4>{17, 200, 99, alpha}))
            << "alpha " << int(alpha) << " side " << side;
    }
  }
}

// Premultiplied averaging: the transparent black around a red square must not darken its edges.
TEST(ReduceToFit, TransparentPixelsNeverBleedIntoEdges) {
  Raster src(1000, 1000);
  for (int32_t y = 301; y < 700; ++y)
    for (int32_t x = 301; x < 700; ++x) std::memcpy(src.pixel(x, y), "\xff\x00\x00\xff", 4);
  // 1000 to 333 halves once to 500 and then resamples, so the square's edges land on fractional
  // source positions.
  const Raster out = kp::reduceToFit(src.view(), 333);
  // The pyramid of the reduced image is checked too, with the image itself appended as the last
  // entry.
  std::vector<Raster> levels = kp::buildLevels(out.view());
  levels.push_back(out);
  int64_t partial = 0;
  for (const Raster& r : levels) {
    for (int64_t i = 0; i < static_cast<int64_t>(r.pixels.size()); i += 4) {
      if (r.pixels[i + 3] == 0) continue;
      ASSERT_EQ(r.pixels[i], 255);
      ASSERT_EQ(r.pixels[i + 1], 0);
      ASSERT_EQ(r.pixels[i + 2], 0);
      partial += r.pixels[i + 3] < 255;
    }
  }
  EXPECT_GT(partial, 0);  // the edges are smooth, not cut
}

TEST(ReduceToFit, VeryThinImagesKeepTheirContent) {
  Raster column(1, 5000), row(5000, 1);
  for (int32_t k = 0; k < 5000; ++k) {
    // An opaque ramp with red rising from 0 to 255 and green falling, laid out once vertically and
    // once horizontally.
    const uint8_t v = static_cast<uint8_t>(k * 255 / 4999);
    const uint8_t px[4] = {v, static_cast<uint8_t>(255 - v), 0, 255};
    std::memcpy(column.pixel(0, k), px, 4);
    std::memcpy(row.pixel(k, 0), px, 4);
  }
  const Raster c = kp::reduceToWorkingSize(column.view()), r = kp::reduceToWorkingSize(row.view());
  ASSERT_EQ((PixelSize{c.width, c.height}), (PixelSize{1, 2048}));
  ASSERT_EQ((PixelSize{r.width, r.height}), (PixelSize{2048, 1}));
  EXPECT_EQ(c.pixels, r.pixels);  // the same ramp whichever way it runs
  for (int32_t k = 1; k < 2048; ++k) EXPECT_GE(c.pixel(0, k)[0], c.pixel(0, k - 1)[0]);
  EXPECT_LE(c.pixel(0, 0)[0], 1);
  EXPECT_GE(c.pixel(0, 2047)[0], 254);
}

// The same bytes on every build: a fingerprint of a reduction and its pyramid, checked natively and in wasm.
TEST(ReduceToFit, SameBytesOnEveryBuild) {
  const Raster src = noise(1531, 977, 99, false);
  const Raster out = kp::reduceToFit(src.view(), 400);
  // A 64-bit xor-then-multiply hash over every level's bytes; any change in rounding or in row
  // order changes the expected value.
  uint64_t hash = 1469598103934665603ull;
  for (const Raster& r : kp::buildLevels(out.view()))
    for (const uint8_t v : r.pixels) hash = (hash ^ v) * 1099511628211ull;
  EXPECT_EQ(hash, 7130425088091739664ull);
}

}  // namespace
