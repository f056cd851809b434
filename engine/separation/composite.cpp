/*
 * Paints each preview pixel starting from the fabric colour, then blends the base and channel inks
 * over it in order, so a later channel covers an earlier one where both have ink.
 */
#include "engine/separation/composite.h"

namespace kp {
namespace {

void blendToward(uint8_t* px, Rgb8 c, uint8_t amount) {
  if (amount == 0) return;
  const int32_t t = amount;
  // Rounded integer blend: amount 255 gives the ink exactly, and amount 128 moves 0 toward 255 to
  // 128.
  px[0] = static_cast<uint8_t>((px[0] * (255 - t) + c.r * t + 127) / 255);
  px[1] = static_cast<uint8_t>((px[1] * (255 - t) + c.g * t + 127) / 255);
  px[2] = static_cast<uint8_t>((px[2] * (255 - t) + c.b * t + 127) / 255);
}

}  // namespace

Raster compositePreview(const SeparationResult& r, const SeparationDoc& doc, Rgb8 fabric, const CompositeOptions& o) {
  Raster out(r.w, r.h);
  for (int64_t i = 0; i < int64_t{r.w} * r.h; ++i) {
    uint8_t* px = out.pixels.data() + 4 * i;
    px[0] = fabric.r, px[1] = fabric.g, px[2] = fabric.b, px[3] = 255;
    if (o.showBase && o.onlyChannel < 0 && r.base) blendToward(px, {255, 255, 255}, r.base->values[i]);
    // Channels without a mask, and masks without a channel, are skipped.
    for (size_t ch = 0; ch < r.masks.size() && ch < doc.channels.size(); ++ch) {
      const bool shown = o.onlyChannel >= 0 ? static_cast<int32_t>(ch) == o.onlyChannel : doc.channels[ch].visible;
      if (shown) blendToward(px, hexColorOrBlack(doc.channels[ch].color), r.masks[ch].values[i]);
    }
  }
  return out;
}

}  // namespace kp
