// Films read back by libpng: every film of a job has the same size, DPI and registration marks at
// the same pixels; the negative is the inverse of the positive; and the films, inked in their
// colours in print order, give back the artwork.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/color.h"
#include "engine/draw/draw_image.h"
#include "engine/encode/libpng_readback.h"
#include "engine/separation/film_export.h"
#include "engine/separation/separation_ops.h"
#include "engine/separation/test_art.h"

namespace kp {
namespace {

using GrayFilm = testing::LibpngImage;

std::map<std::string, GrayFilm> exportAll(const Raster& art, const FilmJob& job) {
  std::map<std::string, std::vector<uint8_t>> bytes;
  FilmOutput out;
  out.open = [&](const FilmRecord& r) { return appendTo(bytes[r.file]); };
  const Raster working = workingRaster(art.view());
  const SeparationResult preview = separate(working.view(), job.doc, job.settings.artWidthMm / working.width);
  (void)exportFilms(art.view(), job, preview, out);
  std::map<std::string, GrayFilm> films;
  for (const auto& [name, b] : bytes) films[name] = testing::readWithLibpng(b, PNG_FORMAT_GRAY);
  return films;
}

FilmJob logoJob(const Raster& art) {
  FilmJob job;
  job.doc = createSeparation(SeparationMode::spot, testLogoPalette());
  job.doc.white.enabled = true;
  job.artName = "logo";
  job.settings = {.artWidthMm = 80, .artHeightMm = artHeightForAspect(80, art.width, art.height), .marginMm = 15, .dpi = 300};
  return job;
}

TEST(FilmNative, FilmsRegisterToThePixel) {
  const Raster art = testLogo(240, 160);
  FilmJob job = logoJob(art);
  job.doc.channels[1].halftone.enabled = true;  // one screened film among solid ones
  const auto films = exportAll(art, job);
  ASSERT_EQ(films.size(), 4u);
  const FilmGeometry g = filmGeometry(job.settings);
  const MarkSpans marks = registrationMarks(g);
  for (const auto& [name, f] : films) {
    EXPECT_EQ(f.width, g.filmW) << name;
    EXPECT_EQ(f.height, g.filmH) << name;
    EXPECT_EQ(f.ppmX, 11811u) << name;  // 300 DPI
    // Every mark pixel is ink (black on a positive) and the margin around the marks and label is clear.
    int64_t markPixels = 0;
    for (int32_t y = 0; y < g.filmH; ++y)
      for (const auto& [x0, x1] : marks.rows[y])
        for (int32_t x = x0; x <= x1; ++x, ++markPixels) ASSERT_EQ(f.pixels[size_t(y) * f.width + x], 0) << name;
    EXPECT_GT(markPixels, 400);
    EXPECT_EQ(f.pixels[size_t(g.margin / 4) * f.width + g.margin / 4], 255) << name;
  }
}

TEST(FilmNative, NegativeInvertsThePositive) {
  const Raster art = testLogo(120, 80);
  FilmJob job = logoJob(art);
  const auto positive = exportAll(art, job);
  job.settings.polarity = FilmPolarity::negative;
  const auto negative = exportAll(art, job);
  for (const auto& [name, p] : positive) {
    const GrayFilm& n = negative.at(name);
    // The label text differs ("positivo"/"negativo"): compare above the bottom margin.
    const size_t rows = size_t(p.height - filmGeometry(job.settings).margin);
    for (size_t i = 0; i < rows * p.width; ++i) ASSERT_EQ(p.pixels[i], 255 - n.pixels[i]) << name << " at " << i;
  }
}

// The films inked in their colours on the fabric, in print order, against the artwork on the same
// fabric: mean OKLab distance over the art.
TEST(FilmNative, CompositeOfTheFilmsMatchesTheArt) {
  const Raster art = testLogo(240, 160);
  FilmJob job = logoJob(art);
  job.doc.white.enabled = false;
  const auto films = exportAll(art, job);
  const FilmGeometry g = filmGeometry(job.settings);
  const Raster big = [&] {
    Raster r(g.artW, g.artH);
    drawImage({r.pixels.data(), r.width, r.height, int64_t{r.width} * 4, 0}, art.view(), {0, 0, double(g.artW), double(g.artH)});
    return r;
  }();
  double sum = 0;
  for (int32_t y = 0; y < g.artH; ++y)
    for (int32_t x = 0; x < g.artW; ++x) {
      double c[3] = {255, 255, 255};
      for (size_t ch = 0; ch < job.doc.channels.size(); ++ch) {
        const GrayFilm& f = films.at(filmFileName(int32_t(ch), job.doc.channels[ch].name));
        const double ink = (255 - f.pixels[size_t(y + g.margin) * f.width + x + g.margin]) / 255.0;
        const Rgb8 k = hexColorOrBlack(job.doc.channels[ch].color);
        c[0] += (k.r - c[0]) * ink, c[1] += (k.g - c[1]) * ink, c[2] += (k.b - c[2]) * ink;
      }
      const uint8_t* s = big.pixel(x, y);
      const double a = s[3] / 255.0;
      const Oklab p = toOklab({uint8_t(c[0] + 0.5), uint8_t(c[1] + 0.5), uint8_t(c[2] + 0.5)});
      const Oklab q = toOklab({uint8_t(s[0] * a + 255 * (1 - a) + 0.5), uint8_t(s[1] * a + 255 * (1 - a) + 0.5),
                               uint8_t(s[2] * a + 255 * (1 - a) + 0.5)});
      sum += std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
    }
  const double mean = sum / (double(g.artW) * g.artH);
  RecordProperty("meanOklabError", std::to_string(mean));
  EXPECT_LT(mean, 0.01);
}

}  // namespace
}  // namespace kp
