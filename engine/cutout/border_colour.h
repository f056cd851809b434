// Border colour detection: proposes the background colour of a picture from a band along its
// edges (about 6000 samples whatever the size), with the share of samples that agree, a suggested
// tolerance and the seed points of a connected removal.
#pragma once
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

struct BorderColour {
  Rgb8 colour;                  // mean of the agreeing samples
  double tolerance = 25;        // suggested tolerance setting, 25..60
  std::vector<NormPoint> seeds; // corners and edge middles close to the colour, ((x + 0.5)/w, (y + 0.5)/h)
  double confidence = 0;        // share of the samples that agree, 0..1
  bool operator==(const BorderColour&) const = default;
};

// None when fewer than 8 opaque samples or when less than 60 % of them agree.
[[nodiscard]] std::optional<BorderColour> detectBorderColour(RasterView picture);

// The eight border points (corners, then edge middles), inset by `inset`, whose OKLab distance to
// `colour` is within the core threshold of `tolerance`.
[[nodiscard]] std::vector<NormPoint> borderSeeds(RasterView picture, Rgb8 colour, double tolerance, int32_t inset);

// The inset of the seeds: min(band, 2), band = max(1, round(0.02 min(w, h))).
[[nodiscard]] int32_t borderSeedInset(int32_t w, int32_t h);

}  // namespace kp
