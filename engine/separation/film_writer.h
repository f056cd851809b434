// Writing one film: the ink of the art (solid, or screened with black dots of the halftone dot
// screen whose coverage is the mean ink of each cell), the registration marks and the label, then
// the polarity, streamed band by band into a greyscale or 1-bit PNG with the film's DPI recorded.
// No full-size film raster exists: memory is one band of at most 6,000,000 pixels plus the dots.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/encode/byte_sink.h"
#include "engine/encode/png_writer.h"
#include "engine/halftone/dot_set.h"
#include "engine/separation/byte_mask.h"
#include "engine/separation/film_geometry.h"
#include "engine/separation/film_masks.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct FilmFrame {
  FilmGeometry geometry;
  FilmSettings settings;
  PngColor color = PngColor::gray;  // gray or bilevel
  MarkSpans marks;                  // empty rows without marks
};

[[nodiscard]] FilmFrame makeFilmFrame(const FilmSettings& settings, PngColor color);

// Dots of the screen over the art (cm), ink from `mask` (W × H): each cell averages 4 × 4 samples
// spread over its footprint; no tone change, no dot gain, no minimum dot.
[[nodiscard]] DotSet filmDots(const ByteMask& mask, const FilmSettings& settings, const ChannelScreen& screen);

// "55 LPI, 22.5°, circle" when screened, else "sólido".
[[nodiscard]] std::string screenDescription(const ChannelScreen& screen);

using FilmProgress = std::function<void(int64_t rowsDone, int64_t rowsTotal)>;

void writeFilm(const FilmFrame& frame, const ByteMask& mask, const ChannelScreen& screen, const std::string& labelText,
               const ByteSink& sink, const CancelCheck& cancel = {}, const FilmProgress& progress = {});

}  // namespace kp
