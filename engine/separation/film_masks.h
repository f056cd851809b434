// Channel masks at film resolution: the full image is drawn scaled to the art's W × H pixels in
// bands of at most 6,000,000 pixels (smoothing suited to the direction, draw_image.h) and each band
// goes through the same per-pixel rules as the preview (ink_rules.h); then the region edits, the
// trap (trapMm at the film's pixels per mm) and the white base. "spot" reads the image once into a
// label map and an alpha map; "cmyk" and "simulated" read it again for each channel, so memory
// stays a few bytes per art pixel whatever the number of channels.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/raster.h"
#include "engine/separation/byte_mask.h"
#include "engine/separation/film_geometry.h"
#include "engine/separation/ink_rules.h"
#include "engine/separation/separation_doc.h"
#include "engine/separation/white_base.h"

namespace kp {

inline constexpr int64_t kBandPixels = 6'000'000;
// Rows per band for a width: max(1, min(height, floor(6,000,000 / width))).
[[nodiscard]] int32_t bandRowsFor(int32_t width, int32_t height);

// Called between bands; throws UserError("Exportação cancelada") when the job was cancelled.
using CancelCheck = std::function<void()>;

class FilmMasks {
 public:
  // `previewEditLabels` are the preview separation's labels per edit (SeparationResult::editLabels);
  // with them the edits snap to the preview's regions (see region_edits.h).
  FilmMasks(RasterView image, const SeparationDoc& doc, const FilmGeometry& geometry,
            std::span<const int32_t> previewEditLabels, CancelCheck cancel = {});

  // Channel `ch` at W × H, trapped, into `out`, whose buffer is reused when it has that size (fresh
  // memory is slow to touch: a 67 MB mask costs about a quarter of a second the first time).
  void channelInto(int32_t ch, ByteMask& out) const;
  // The white base from every channel it goes under (doc.white must be enabled).
  [[nodiscard]] WhiteBaseResult whiteBase() const;
  // Edits whose preview region was not found on the film's grid (skipped).
  [[nodiscard]] const std::vector<int32_t>& editMismatches() const { return mismatches_; }

 private:
  void forEachBand(const std::function<void(int32_t top, int32_t rows, const uint8_t* rgba)>& f) const;
  RasterView image_;
  const SeparationDoc& doc_;
  FilmGeometry g_;
  InkRules rules_;
  CancelCheck cancel_;
  ByteMask labels_, alpha_;  // "spot" only
  std::vector<ByteMask> extra_;
  std::vector<int32_t> mismatches_;
};

}  // namespace kp
