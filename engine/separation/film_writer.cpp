/*
 * Turns one channel's 0..255 ink mask into a printable film PNG. makeFilmFrame computes the
 * geometry and registration marks once per settings, and writeFilm then streams rows through a
 * single reusable band: the art area is copied from the mask (solid) or painted as halftone dots
 * from a HalftonePlan built by filmDots, then marks and label are drawn at full ink and the whole
 * row is inverted for positive films. Inside a band 255 always means ink until that final
 * inversion.
 */
#include "engine/separation/film_writer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.h"
#include "engine/halftone/dot_size.h"
#include "engine/halftone/grid.h"
#include "engine/halftone/paint.h"
#include "engine/halftone/plan.h"

namespace kp {
namespace {

// Mean ink (0..255) of 4 × 4 samples over a square of `sidePx` centred on (px, py); 0 outside.
double cellInk(const ByteMask& mask, double px, double py, double sidePx) {
  int32_t sum = 0, count = 0;
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 4; ++i) {
      // The 4 samples along each axis sit at offsets −0.375, −0.125, 0.125 and 0.375 of the side,
      // so the side is sampled evenly without touching its edges.
      const double sx = px + ((i + 0.5) / 4 - 0.5) * sidePx, sy = py + ((j + 0.5) / 4 - 0.5) * sidePx;
      const auto x = static_cast<int32_t>(std::floor(sx)), y = static_cast<int32_t>(std::floor(sy));
      // Samples that fall outside the mask are skipped rather than counted as blank, so a cell on
      // the art edge averages only the pixels it covers.
      if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
      sum += mask.at(x, y), ++count;
    }
  return count == 0 ? 0 : double(sum) / count;
}

HalftonePlan dotPlan(const ByteMask& mask, const FilmSettings& s, const ChannelScreen& screen) {
  HalftonePlan plan;
  plan.kind = PlanKind::dots;
  // Film settings are in millimetres and the halftone plan works in centimetres.
  plan.widthCm = s.artWidthMm / 10, plan.heightCm = s.artHeightMm / 10;
  plan.dots = filmDots(mask, s, screen);
  plan.cellCm = plan.dots.cellCm;
  plan.dotCount = plan.dots.count();
  plan.shape = screen.shape;
  plan.angleDeg = screen.angleDeg;
  // The dots are painted in black, and writeFilm reads only the alpha of the painted band, so the
  // ink colour does not affect the result.
  plan.ink = Rgb8{0, 0, 0};
  return plan;
}

}  // namespace

FilmFrame makeFilmFrame(const FilmSettings& settings, PngColor color) {
  FilmFrame f;
  f.settings = settings;
  f.geometry = filmGeometry(settings);
  f.color = color;
  // writeFilm indexes marks.rows[y] for every film row, so without marks there must still be one
  // empty span list per row.
  if (settings.marks) f.marks = registrationMarks(f.geometry);
  else f.marks.rows.resize(f.geometry.filmH);
  return f;
}

DotSet filmDots(const ByteMask& mask, const FilmSettings& s, const ChannelScreen& screen) {
  const double widthCm = s.artWidthMm / 10, heightCm = s.artHeightMm / 10;
  checkDotBudget(widthCm, heightCm, screen.lpi, DotLimits{});
  const ScreenGrid grid = makeScreenGrid(widthCm, heightCm, screen.lpi, screen.angleDeg);
  // The horizontal and vertical pixel densities are taken separately from the mask size, so a mask
  // whose aspect differs from the art still maps cells onto the right pixels.
  const double pxPerCm = mask.width / widthCm;
  const double r = grid.pitchCm;
  DotSet dots;
  dots.cellCm = r;
  grid.forEachCell([&](int64_t, int64_t, double x, double y) {
    const double m = cellInk(mask, x * pxPerCm, y * (mask.height / heightCm), r * pxPerCm);
    if (m <= 0) return;
    const double size = dotSizeForCoverage(m / 255, r, screen.shape);
    // Coverage that maps to a dot no larger than kSmallestDotCm yields no dot at all, rather than
    // a tiny one.
    if (size <= kSmallestDotCm) return;
    dots.x.push_back(static_cast<float>(x));
    dots.y.push_back(static_cast<float>(y));
    dots.size.push_back(static_cast<float>(size));
  });
  return dots;
}

std::string screenDescription(const ChannelScreen& screen) {
  if (!screen.enabled) return "sólido";
  return formatPlainNumber(screen.lpi) + " LPI, " + formatPlainNumber(screen.angleDeg) + "°, " + shapeName(screen.shape);
}

void writeFilm(const FilmFrame& frame, const ByteMask& mask, const ChannelScreen& screen, const std::string& labelText,
               const ByteSink& sink, const CancelCheck& cancel, const FilmProgress& progress) {
  const FilmGeometry& g = frame.geometry;
  const int32_t bandRows = bandRowsFor(g.filmW, g.filmH);
  const FilmLabel label = frame.settings.labels ? filmLabel(g, labelText) : FilmLabel{};
  const bool screened = screen.enabled;
  HalftonePlan plan;
  std::optional<PlanPainter> painter;
  if (screened) {
    plan = dotPlan(mask, frame.settings, screen);
    PaintView view;
    // scale is in pixels per cm, and the offset shifts the plan's origin by one margin, so art
    // point (0, 0) lands on pixel (margin, margin).
    view.scale = g.pxPerMm * 10;
    view.offsetX = view.offsetY = -g.margin / view.scale;
    view.width = g.filmW, view.height = g.filmH;
    view.cull = CullRect{0, 0, plan.widthCm, plan.heightCm};
    view.exact = true;
    painter.emplace(plan, view, bandRows);
  }
  // The RGBA buffer exists only for screened films; both buffers hold one band and are reused for
  // every call to rows.
  std::vector<uint8_t> rgba(screened ? static_cast<size_t>(int64_t{g.filmW} * bandRows * 4) : 0);
  std::vector<uint8_t> band(static_cast<size_t>(int64_t{g.filmW} * bandRows));
  const bool positive = frame.settings.polarity == FilmPolarity::positive;

  PngBandSource source;
  source.rows = [&](int64_t top, int32_t rows) -> PixelRows {
    if (screened) {
      std::fill(rgba.begin(), rgba.end(), 0);
      painter->paint({rgba.data(), g.filmW, rows, int64_t{g.filmW} * 4, top});
    }
    for (int32_t j = 0; j < rows; ++j) {
      const auto y = static_cast<int32_t>(top + j);
      uint8_t* row = band.data() + int64_t{j} * g.filmW;
      std::fill(row, row + g.filmW, 0);
      const int32_t ay = y - g.margin;
      if (ay >= 0 && ay < g.artH) {
        if (screened) {
          const uint8_t* src = rgba.data() + int64_t{j} * g.filmW * 4;
          // Only the art columns are copied from the painted alpha, so dots reaching into the
          // margin are not carried over.
          for (int32_t x = g.margin; x < g.margin + g.artW; ++x) row[x] = src[4 * x + 3];
        } else {
          std::copy_n(mask.row(ay), g.artW, row + g.margin);
        }
      }
      // Mark spans are inclusive on both ends, hence x1 + 1.
      for (const auto& [x0, x1] : frame.marks.rows[y]) std::fill(row + x0, row + x1 + 1, 255);
      const int32_t ly = y - label.y;
      // The label is clipped at the right edge of the film.
      if (ly >= 0 && ly < label.height)
        for (int32_t x = 0; x < label.width && label.x + x < g.filmW; ++x)
          if (label.ink[static_cast<size_t>(ly) * label.width + x]) row[label.x + x] = 255;
      // Inverting last turns every inked pixel (art, marks and label) into 0 on a positive film; a
      // negative keeps ink at 255.
      if (positive)
        for (int32_t x = 0; x < g.filmW; ++x) row[x] = static_cast<uint8_t>(255 - row[x]);
    }
    // The span points into the shared band, so writePng must consume it before asking for the next
    // band.
    return {std::span<const uint8_t>(band.data(), static_cast<size_t>(int64_t{g.filmW} * rows)), rows, g.filmW};
  };
  if (cancel)
    source.cancelled = [&] {
      cancel();
      return false;
    };
  source.progress = progress;
  PngParams params;
  params.width = g.filmW, params.height = g.filmH;
  params.color = frame.color;
  params.dpi = frame.settings.dpi;
  params.rowsPerBand = bandRows;
  writePng(params, source, sink);
}

}  // namespace kp
