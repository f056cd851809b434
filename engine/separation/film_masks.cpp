/*
 * Builds channel masks at film resolution by drawing the full image, scaled to the art, band by
 * band and applying the ink rules per pixel. In spot mode the constructor reads the image once
 * into label and alpha maps and applies the region edits, and channelInto reads those maps; other
 * modes redraw the image on every channelInto call. whiteBase builds on channelInto, so it sees
 * the same trapped masks.
 */
#include "engine/separation/film_masks.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/draw_image.h"
#include "engine/separation/region_edits.h"
#include "engine/separation/separate.h"

namespace kp {

int32_t bandRowsFor(int32_t width, int32_t height) {
  // A 7087 px wide art gets floor(6,000,000 / 7087) = 846 rows per band; a width over 6,000,000
  // still gets one row, and a zero width counts as 1.
  return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(height, kBandPixels / std::max(1, width))));
}

FilmMasks::FilmMasks(RasterView image, const SeparationDoc& doc, const FilmGeometry& g,
                     std::span<const int32_t> previewEditLabels, CancelCheck cancel)
    : image_(image), doc_(doc), g_(g), rules_(buildInkRules(doc)), cancel_(std::move(cancel)) {
  if (doc.mode != SeparationMode::spot) return;
  labels_ = ByteMask(g.artW, g.artH);
  alpha_ = ByteMask(g.artW, g.artH);
  forEachBand([&](int32_t top, int32_t rows, const uint8_t* rgba) {
    for (int32_t y = 0; y < rows; ++y) {
      uint8_t* lr = labels_.row(top + y);
      uint8_t* ar = alpha_.row(top + y);
      const uint8_t* src = rgba + int64_t{y} * g.artW * 4;
      for (int32_t x = 0; x < g.artW; ++x, src += 4) lr[x] = spotLabelOf(rules_, src), ar[x] = src[3];
    }
  });
  if (!doc.edits.empty()) {
    // A preview pixel spans this many film pixels; a region edge moves by about that much.
    const double scale = double(std::max(g.artW, g.artH)) / std::max(1, std::max(image.width, image.height));
    // Snap distance in film pixels: a film long side of 9449 over a 4000 px image gives scale
    // 2.36, so ceil(4.72) + 2 = 7.
    const int32_t snap = static_cast<int32_t>(std::ceil(std::max(1.0, scale) * 2)) + 2;
    mismatches_ = applyRegionEdits(labels_, extra_, doc, previewEditLabels, snap).mismatches;
  }
}

void FilmMasks::forEachBand(const std::function<void(int32_t, int32_t, const uint8_t*)>& f) const {
  const int32_t bandRows = bandRowsFor(g_.artW, g_.artH);
  std::vector<uint8_t> band(static_cast<size_t>(int64_t{g_.artW} * bandRows * 4));
  for (int32_t top = 0; top < g_.artH; top += bandRows) {
    // Cancellation is checked before each band, so a cancel takes effect within one band's
    // drawing.
    if (cancel_) cancel_();
    const int32_t rows = std::min(bandRows, g_.artH - top);
    // Zeroed each time so nothing from the previous band remains in pixels the draw leaves
    // untouched.
    std::fill(band.begin(), band.end(), 0);
    const Surface surface{band.data(), g_.artW, rows, int64_t{g_.artW} * 4, top};
    drawImage(surface, image_, RectD{0, 0, double(g_.artW), double(g_.artH)});
    f(top, rows, band.data());
  }
}

void FilmMasks::channelInto(int32_t ch, ByteMask& m) const {
  if (doc_.mode == SeparationMode::spot) {
    spotChannelMaskInto(labels_, alpha_, extra_, ch, m);
  } else {
    if (m.width != g_.artW || m.height != g_.artH) m = ByteMask(g_.artW, g_.artH);
    forEachBand([&](int32_t top, int32_t rows, const uint8_t* rgba) {
      for (int32_t y = 0; y < rows; ++y) {
        uint8_t* dst = m.row(top + y);
        const uint8_t* src = rgba + int64_t{y} * g_.artW * 4;
        for (int32_t x = 0; x < g_.artW; ++x, src += 4) dst[x] = processInkOf(rules_, ch, src);
      }
    });
  }
  // Trap runs after either path, converted from mm at the film's pixels per mm.
  trapInPlace(m, doc_.channels[ch].trapMm * g_.pxPerMm);
}

WhiteBaseResult FilmMasks::whiteBase() const {
  // One mask buffer is reused for every channel, so only its first fill allocates.
  ByteMask raw(g_.artW, g_.artH), mask;
  for (int32_t ch = 0; ch < static_cast<int32_t>(doc_.channels.size()); ++ch) {
    if (cancel_) cancel_();
    channelInto(ch, mask);
    accumulateBase(raw, mask, doc_, ch);
  }
  return finishWhiteBase(std::move(raw), doc_.white, doc_.white.chokeMm * g_.pxPerMm, false);
}

}  // namespace kp
