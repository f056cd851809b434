/*
 * Turns garment images into grey shading maps and recolours a photograph. The photo path takes the
 * median grey of the opaque pixels, fills transparent pixels with that median, blurs the luma and
 * splits it around the median into shadow and light. The luminance path does the same from the red
 * channel around a stated reference and adds a high-pass detail map. The tissue path scales each
 * pixel's luma so that the median becomes 170, and recolouring sends those values through a
 * 256-entry table built from the target colour.
 */
#include "engine/mockup/garment_shading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/mockup/field_ops.h"

namespace kp {
namespace {

int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

Field greyField(RasterView image, int32_t fillRef, bool redOnly) {
  Field f{image.width, image.height, std::vector<float>(static_cast<size_t>(image.width) * image.height)};
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.pixel(x, y);
      const size_t i = static_cast<size_t>(y) * image.width + x;
      // Pixels with alpha of 250 or less take fillRef, so areas outside the garment blur toward
      // the median, which gives shadow 255 and light 0.
      f.v[i] = redOnly ? p[0] : (p[3] > 250 ? lumaOf(p) : static_cast<float>(fillRef));
    }
  }
  return f;
}

// shadow and light of grey `y` around `ref`.
void shadeAround(const Field& blurred, double ref, GarmentMaps& out) {
  const size_t n = blurred.v.size();
  out.shadow = {blurred.w, blurred.h, std::vector<uint8_t>(n)};
  out.light = {blurred.w, blurred.h, std::vector<uint8_t>(n)};
  // span is at least 1, so a reference of 255 does not divide by zero.
  const double span = std::max(1.0, 255 - ref);
  for (size_t i = 0; i < n; ++i) {
    // The blurred value is rounded first; 100 against a ref of 200 then gives a shadow of
    // round(0.5 × 255) = 128.
    const double y = std::floor(blurred.v[i] + 0.5);
    out.shadow.v[i] = static_cast<uint8_t>(roundHalfUp(std::min(1.0, y / ref) * 255));
    out.light.v[i] = static_cast<uint8_t>(roundHalfUp(std::clamp((y - ref) / span, 0.0, 1.0) * 255));
  }
}

}  // namespace

uint8_t lumaOf(const uint8_t* p) { return static_cast<uint8_t>(roundHalfUp(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2])); }

int32_t opaqueMedianGrey(RasterView image) {
  std::array<int64_t, 256> hist{};
  int64_t count = 0;
  const int64_t total = int64_t{image.width} * image.height;
  // Only every fifth pixel in row-major order is sampled.
  for (int64_t i = 0; i < total; i += 5) {
    const uint8_t* p = image.pixel(static_cast<int32_t>(i % image.width), static_cast<int32_t>(i / image.width));
    if (p[3] > 250) ++hist[lumaOf(p)], ++count;
  }
  if (count == 0) return 128;
  int64_t seen = 0;
  for (int32_t v = 0; v < 256; ++v) {
    seen += hist[v];
    // The first grey whose running count passes half is the median; with an even split between two
    // greys that is the upper one. The floor of 8 keeps later divisions by the median away from
    // tiny values.
    if (seen > count / 2) return std::max(8, v);
  }
  return 255;
}

GarmentMaps photoShading(RasterView photo) {
  const int32_t ref = opaqueMedianGrey(photo);
  Field y = greyField(photo, ref, false);
  // The radius is width / 55 rounded, at least 4; a photo 400 pixels wide gives round(7.27) = 7.
  boxBlurInPlace(y, std::max(4, roundHalfUp(photo.width / 55.0)));
  GarmentMaps out;
  shadeAround(y, ref, out);
  return out;
}

GarmentMaps luminanceShading(RasterView grey, double refFraction) {
  const double ref = refFraction * 255;
  const Field raw = greyField(grey, 0, true);
  Field y = raw;
  // The luminance radius is width / 260 rounded, at least 3, a much narrower blur than for photos.
  boxBlurInPlace(y, std::max(3, roundHalfUp(grey.width / 260.0)));
  GarmentMaps out;
  shadeAround(y, ref, out);
  out.detail = {grey.width, grey.height, std::vector<uint8_t>(raw.v.size())};
  for (size_t i = 0; i < raw.v.size(); ++i)
    out.detail.v[i] = static_cast<uint8_t>(std::clamp(roundHalfUp(128 + (raw.v[i] - std::floor(y.v[i] + 0.5)) * 2.2), 0, 255));
  return out;
}

Tissue photoTissue(RasterView photo) {
  const double ref = opaqueMedianGrey(photo);
  Tissue t{photo.width, photo.height, {}, {}};
  const size_t n = static_cast<size_t>(photo.width) * photo.height;
  t.value.resize(n), t.alpha.resize(n);
  for (int32_t y = 0; y < photo.height; ++y) {
    for (int32_t x = 0; x < photo.width; ++x) {
      const uint8_t* p = photo.pixel(x, y);
      const size_t i = static_cast<size_t>(y) * photo.width + x;
      // Luma is scaled so that the median maps to 170; luma 250 with median 200 gives round(212.5)
      // = 213. Pixels with alpha of 250 or less take 170 and keep their alpha.
      t.value[i] = p[3] > 250 ? static_cast<uint8_t>(std::min(255, roundHalfUp(lumaOf(p) / ref * 170))) : 170;
      t.alpha[i] = p[3];
    }
  }
  return t;
}

Raster recolorTissue(const Tissue& tissue, Rgb8 target) {
  const double t = (0.2126 * target.r + 0.7152 * target.g + 0.0722 * target.b) / 255;
  // Both grow as the target darkens: black gets gain 2.9 and high 0.62, white gets 1.8 and 0.12.
  const double gain = 1.8 + 1.1 * (1 - t), high = 0.12 + 0.5 * (1 - t) * (1 - t);
  // p is 0.5, so a tissue of 255 (ratio 1.5) reaches the full highlight.
  const double p = std::max(0.05, 255.0 / 170 - 1);
  const uint8_t rgb[3] = {target.r, target.g, target.b};
  std::array<std::array<uint8_t, 3>, 256> lut{};
  for (int32_t k = 0; k < 256; ++k) {
    const double r = k / 170.0;
    // Below 170 the colour is scaled down, never below 0.3: tissue 85 on blue (30, 60, 200) has
    // gain 2.625, 1 − 0.5 × 2.625 is below the floor, and red becomes 30 × 0.3 = 9.
    const double m = r < 1 ? std::max(0.3, 1 - (1 - r) * gain) : 1;
    const double s = r > 1 ? std::min(1.0, (r - 1) / p) * high : 0;
    for (int c = 0; c < 3; ++c) {
      const double v = rgb[c] * m;
      lut[k][c] = static_cast<uint8_t>(std::clamp(roundHalfUp(v + (255 - v) * s), 0, 255));
    }
  }
  Raster out(tissue.w, tissue.h);
  // Each pixel is a lookup of its tissue value in the table, and it keeps the tissue's alpha.
  for (size_t i = 0; i < tissue.value.size(); ++i) {
    uint8_t* o = out.pixels.data() + i * 4;
    const auto& c = lut[tissue.value[i]];
    o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = tissue.alpha[i];
  }
  return out;
}

}  // namespace kp
