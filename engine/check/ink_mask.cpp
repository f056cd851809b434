/*
 * Counts alpha coverage, detects a uniform opaque border colour, and builds the one-byte ink mask.
 * In print_check, countAlpha runs first, and solidBackground is consulted only when no pixel is
 * translucent. The background found, or its absence, then picks which of inkMask's two per-pixel
 * tests applies to the whole image.
 */
#include "engine/check/ink_mask.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kp {

namespace {
constexpr int32_t kBackgroundDistance = 36;

int32_t distance(const uint8_t* px, Rgb c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}
}  // namespace

AlphaCounts countAlpha(RasterView image) {
  AlphaCounts n;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.row(y);
    int64_t zero = 0, full = 0;
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t a = row[4 * x + 3];
      zero += a == 0;
      full += a == 255;
    }
    n.transparent += zero;
    n.opaque += full;
    n.semi += image.width - zero - full;
  }
  return n;
}

std::optional<Rgb> solidBackground(RasterView image) {
  const int32_t w = image.width, h = image.height;
  // Spacing between border samples: 1 px up to 399 px on the longer side; at 2000 px the step is
  // 10, which gives 200 samples along a 2000 px edge.
  const int32_t step = std::max(1, std::max(w, h) / 200);
  std::vector<Rgb> kept;
  int64_t samples = 0;
  // Corner pixels are visited by both loops, so they count twice in samples and possibly twice in
  // kept.
  auto sample = [&](int32_t x, int32_t y) {
    ++samples;
    const uint8_t* px = image.pixel(x, y);
    if (px[3] > 250) kept.push_back({px[0], px[1], px[2]});
  };
  for (int32_t x = 0; x < w; x += step) {
    sample(x, 0);
    sample(x, h - 1);
  }
  for (int32_t y = 0; y < h; y += step) {
    sample(0, y);
    sample(w - 1, y);
  }
  const auto count = static_cast<int64_t>(kept.size());
  // Needs at least 95 % of the samples to be opaque. With 400 samples, 380 kept passes and 379
  // fails.
  if (count * 100 < samples * 95) return std::nullopt;

  // Per-channel median: element ⌊count ÷ 2⌋ of the sorted values.
  auto median = [&](uint8_t Rgb::*channel) {
    std::array<int64_t, 256> histogram{};
    for (const Rgb& c : kept) ++histogram[c.*channel];
    int64_t seen = 0;
    for (int32_t v = 0; v < 256; ++v) {
      seen += histogram[v];
      // Returns the first value whose running count passes count ÷ 2. Count is at least 1 here,
      // because an empty kept list fails the opacity test above.
      if (seen > count / 2) return static_cast<uint8_t>(v);
    }
    return uint8_t{255};
  };
  const Rgb m{median(&Rgb::r), median(&Rgb::g), median(&Rgb::b)};
  const auto near = std::count_if(kept.begin(), kept.end(), [&](const Rgb& c) {
    const uint8_t px[3] = {c.r, c.g, c.b};
    return distance(px, m) <= kBackgroundDistance;
  });
  // At least 90 % of the kept samples must lie within 36 of the median colour, otherwise the
  // border is not one colour.
  if (near * 10 < count * 9) return std::nullopt;
  return m;
}

InkMask inkMask(RasterView image, std::optional<Rgb> background) {
  InkMask mask{image.width, image.height, std::vector<uint8_t>(static_cast<size_t>(checkedMul(image.width, image.height))), 0};
  uint8_t* out = mask.ink.data();
  int64_t total = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.row(y);
    uint8_t* o = out + int64_t{y} * image.width;
    if (background) {
      // With a background, alpha is ignored: any pixel farther than 36 from the background colour
      // is ink.
      for (int32_t x = 0; x < image.width; ++x) o[x] = distance(row + 4 * x, *background) > kBackgroundDistance;
    } else {
      // Without a background, only pixels at least half opaque are ink; faint residue and light
      // halos stay paper.
      for (int32_t x = 0; x < image.width; ++x) o[x] = row[4 * x + 3] >= 128;
    }
    for (int32_t x = 0; x < image.width; ++x) total += o[x];
  }
  mask.inkCount = total;
  return mask;
}

}  // namespace kp
