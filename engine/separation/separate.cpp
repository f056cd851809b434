/*
 * Turns the working raster into per-channel masks. separate copies alpha first. In spot mode it
 * labels each pixel, applies the region edits without snapping, and builds each mask from the
 * labels, the extra masks and alpha; the other modes compute each channel per pixel. Each mask is
 * then trapped by a width converted to pixels and its coverage measured, and an enabled white base
 * is accumulated from the trapped masks and finished.
 */
#include "engine/separation/separate.h"

#include "engine/core/error.h"
#include "engine/separation/region_edits.h"
#include "engine/separation/white_base.h"

namespace kp {

void spotChannelMaskInto(const ByteMask& labels, const ByteMask& alpha, const std::vector<ByteMask>& extra, int32_t ch,
                         ByteMask& out) {
  // Reallocated only when the size differs, so a reused buffer keeps its storage.
  if (out.width != labels.width || out.height != labels.height) out = ByteMask(labels.width, labels.height);
  const auto label = static_cast<uint8_t>(ch);
  // A short extra vector or an empty mask both mean no added region.
  const ByteMask* add = ch < static_cast<int32_t>(extra.size()) && !extra[ch].values.empty() ? &extra[ch] : nullptr;
  for (size_t i = 0; i < out.values.size(); ++i)
    out.values[i] = labels.values[i] == label || (add && add->values[i]) ? alpha.values[i] : 0;
}

ByteMask spotChannelMask(const ByteMask& labels, const ByteMask& alpha, const std::vector<ByteMask>& extra, int32_t ch) {
  ByteMask m;
  spotChannelMaskInto(labels, alpha, extra, ch, m);
  return m;
}

double channelCoverage(const ByteMask& mask, const ByteMask& alpha) {
  int64_t sum = 0, count = 0;
  for (size_t i = 0; i < mask.values.size(); ++i)
    if (alpha.values[i] > 0) sum += mask.values[i], ++count;
  return count == 0 ? 0 : static_cast<double>(sum) / count / 255;
}

SeparationResult separate(RasterView raster, const SeparationDoc& doc, double mmPerPx) {
  if (raster.width <= 0 || raster.height <= 0) throw UserError("imagem de trabalho não carregada");
  // Written as !(x > 0) so NaN is rejected too.
  if (!(mmPerPx > 0)) throw UserError("Tamanho da arte inválido para a separação.");
  const InkRules rules = buildInkRules(doc);
  const int32_t w = raster.width, h = raster.height, n = rules.channelCount;
  SeparationResult out;
  out.w = w, out.h = h;
  ByteMask alpha(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) alpha.row(y)[x] = raster.pixel(x, y)[3];

  if (doc.mode == SeparationMode::spot) {
    ByteMask labels(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) labels.row(y)[x] = spotLabelOf(rules, raster.pixel(x, y));
    std::vector<ByteMask> extra;
    // No expected labels and radius 0, so edits apply where they land; the recorded labels are
    // what a later call can pass as expected.
    out.editLabels = applyRegionEdits(labels, extra, doc).labelsSeen;
    for (int32_t ch = 0; ch < n; ++ch) out.masks.push_back(spotChannelMask(labels, alpha, extra, ch));
    out.labels = std::move(labels);
  } else {
    for (int32_t ch = 0; ch < n; ++ch) {
      ByteMask m(w, h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) m.row(y)[x] = processInkOf(rules, ch, raster.pixel(x, y));
      out.masks.push_back(std::move(m));
    }
  }
  for (int32_t ch = 0; ch < n; ++ch) {
    // Trap width goes from millimetres to pixels: 0.2 mm at 0.5 mm/px is 0.4 px. Coverage is
    // measured after the trap.
    trapInPlace(out.masks[ch], doc.channels[ch].trapMm / mmPerPx);
    out.coverage.push_back(channelCoverage(out.masks[ch], alpha));
  }
  if (doc.white.enabled) {
    ByteMask raw(w, h);
    // The base is accumulated from the trapped masks, and its choke is also converted to pixels.
    for (int32_t ch = 0; ch < n; ++ch) accumulateBase(raw, out.masks[ch], doc, ch);
    WhiteBaseResult base = finishWhiteBase(std::move(raw), doc.white, doc.white.chokeMm / mmPerPx, true);
    out.base = std::move(base.base);
    out.baseRaw = std::move(base.raw);
    out.baseVanished = base.vanished;
    out.baseEmpty = base.empty;
  }
  return out;
}

}  // namespace kp
