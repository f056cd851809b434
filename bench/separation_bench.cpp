// Screen-print separation: how closely the films give the artwork back, and what a full-size job
// costs.
//   separation_bench              the error table: each method's films (10 cm wide at 600 DPI, read
//                                 back with libpng) inked in their colours on white in print order,
//                                 against the art on white, both averaged over 16 × 16 film pixels
//                                 (2.7 screen cells at 45 LPI); mean and 95th percentile of the
//                                 OKLab distance (×100).
//   separation_bench --job N      the 30 × 40 cm job at 600 DPI (7795 × 10157 px films) of the
//                                 photo in N simulated-process channels, screened, streamed into a
//                                 ZIP that is counted and dropped: processor time and peak memory.
//   separation_bench --dump DIR   the photo and that job (6 channels) for separation_wasm.bench.mjs,
//                                 with the native time.
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/draw/draw_image.h"
#include "engine/separation/film_export.h"
#include "engine/separation/palette_analysis.h"
#include "engine/separation/separation_json.h"
#include "engine/separation/separation_ops.h"
#include "engine/separation/test_art.h"

namespace {

using namespace kp;

// Processor time of this process in seconds; only differences between two readings are used.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// ru_maxrss is the peak of the whole process so far and never falls, read here as KiB and divided
// by 1024 for MiB.
double maxRssMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

// Decodes a PNG held in memory with libpng's simplified API: the begin call fills in width and
// height, then the format is set to gray so the finish call converts any film to one byte per
// pixel, rows packed with stride 0 (width bytes).
std::vector<uint8_t> decodeGray(const std::vector<uint8_t>& bytes, int32_t& w, int32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
  w = int32_t(image.width), h = int32_t(image.height);
  return out;
}

// Spot and simulated jobs take their inks from a palette analysis of the working raster with
// `colours` clusters; CMYK gets an empty palette. The height follows the art's aspect from the
// given width.
FilmJob jobFor(SeparationMode mode, const Raster& art, int32_t colours, double widthMm) {
  std::vector<std::string> palette;
  if (mode != SeparationMode::cmyk) {
    const Raster working = workingRaster(art.view());
    const auto analysis = analysePalette(working.view(), colours);
    for (const auto& c : analysis->clusters) palette.push_back(c.hex);
  }
  FilmJob job;
  job.doc = createSeparation(mode, palette);
  job.artName = "bench";
  job.settings = {.artWidthMm = widthMm, .artHeightMm = artHeightForAspect(widthMm, art.width, art.height),
                  .marginMm = 15, .dpi = 600};
  return job;
}

struct ErrorRow {
  double mean = 0, p95 = 0;
};

// Films are exported into in-memory buffers keyed by file name, decoded back to gray, composited,
// and compared block by block with the art scaled to the same film pixels.
ErrorRow compositeError(const Raster& art, const FilmJob& job) {
  std::map<std::string, std::vector<uint8_t>> bytes;
  FilmOutput out;
  out.open = [&](const FilmRecord& r) { return appendTo(bytes[r.file]); };
  const Raster working = workingRaster(art.view());
  // The preview separation runs on the working raster with millimetres per working pixel as its
  // scale.
  const SeparationResult preview = separate(working.view(), job.doc, job.settings.artWidthMm / working.width);
  const FilmExportResult films = exportFilms(art.view(), job, preview, out);
  const FilmGeometry& g = films.geometry;
  std::vector<std::vector<uint8_t>> gray;
  for (const auto& f : films.films) {
    int32_t w = 0, h = 0;
    gray.push_back(decodeGray(bytes[f.file], w, h));
  }
  Raster big(g.artW, g.artH);
  drawImage({big.pixels.data(), big.width, big.height, int64_t{big.width} * 4, 0}, art.view(),
            {0, 0, double(g.artW), double(g.artH)});
  constexpr int32_t kBlock = 16;
  std::vector<double> errors;
  // Only whole 16 × 16 blocks are measured; a partial strip at the right or bottom edge is
  // skipped.
  for (int32_t by = 0; by + kBlock <= g.artH; by += kBlock)
    for (int32_t bx = 0; bx + kBlock <= g.artW; bx += kBlock) {
      double film[3] = {0, 0, 0}, src[3] = {0, 0, 0};
      for (int32_t y = by; y < by + kBlock; ++y)
        for (int32_t x = bx; x < bx + kBlock; ++x) {
          double c[3] = {255, 255, 255};
          for (size_t ch = 0; ch < gray.size(); ++ch) {
            // Film pixels are dark where ink prints, so gray 64 gives ink 191 / 255 ≈ 0.75. The
            // art sits inside the margin, so the offset is added on both axes and filmW is the row
            // stride.
            const double ink = (255 - gray[ch][size_t(y + g.margin) * g.filmW + x + g.margin]) / 255.0;
            const Rgb8 k = hexColorOrBlack(job.doc.channels[ch].color);
            // Each channel, in document order, pulls the running colour toward its ink by the
            // coverage: white 255 under black ink at 0.75 becomes 255 + (0 − 255) × 0.75 = 63.75.
            c[0] += (k.r - c[0]) * ink, c[1] += (k.g - c[1]) * ink, c[2] += (k.b - c[2]) * ink;
          }
          const uint8_t* s = big.pixel(x, y);
          const double a = s[3] / 255.0;
          // The art is composited over white by its alpha, the same ground the films are printed
          // on.
          for (int i = 0; i < 3; ++i) film[i] += c[i], src[i] += s[i] * a + 255 * (1 - a);
        }
      const double n = kBlock * kBlock;
      // The block averages are rounded to 8-bit before conversion, since toOklab takes an Rgb8.
      auto lab = [n](const double* v) {
        return toOklab({uint8_t(v[0] / n + 0.5), uint8_t(v[1] / n + 0.5), uint8_t(v[2] / n + 0.5)});
      };
      const Oklab p = lab(film), q = lab(src);
      errors.push_back(100 * std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b)));
    }
  ErrorRow row;
  for (double e : errors) row.mean += e;
  row.mean /= errors.size();
  std::sort(errors.begin(), errors.end());
  // The 95th percentile is the sorted element at index size × 95 / 100, so 1000 blocks give index
  // 950.
  row.p95 = errors[errors.size() * 95 / 100];
  return row;
}

// Each case is a 100 mm wide job; the table lists the channel count each method produced.
int errorTable() {
  const Raster logo = testLogo(1200, 800), photo = testPhoto(1200, 900);
  struct Case {
    const char* art;
    const Raster* raster;
    SeparationMode mode;
    int32_t colours;
  };
  const Case cases[] = {{"logo plano", &logo, SeparationMode::spot, 0},
                        {"foto", &photo, SeparationMode::simulated, 6},
                        {"foto", &photo, SeparationMode::cmyk, 0}};
  std::printf("%-12s %-10s %7s %10s %10s\n", "arte", "método", "canais", "média", "p95");
  for (const Case& c : cases) {
    const FilmJob job = jobFor(c.mode, *c.raster, c.colours, 100);
    const ErrorRow e = compositeError(*c.raster, job);
    std::printf("%-12s %-10s %7zu %10.2f %10.2f\n", c.art, separationModeName(c.mode), job.doc.channels.size(), e.mean, e.p95);
  }
  std::printf("distância OKLab × 100 entre a composição dos fotolitos e a arte, em blocos de 16 × 16 px a 600 DPI\n");
  return 0;
}

// The width is 300 mm and the height is then set to 400 mm. For the 3000 × 4000 photo, 300 × 4000
// / 3000 is also 400.
FilmJob bigJob(const Raster& photo, int32_t channels) {
  FilmJob job = jobFor(SeparationMode::simulated, photo, channels, 300);
  job.settings.artHeightMm = 400;
  return job;
}

// The ZIP is streamed into a sink that only adds up byte counts, so no archive is kept in memory;
// only the writing is timed.
double runJob(const Raster& photo, const FilmJob& job, int64_t& zipBytes) {
  zipBytes = 0;
  PackageOptions options;
  const double t0 = cpuSeconds();
  (void)writeSeparationZip(photo.view(), job, options, [&](std::span<const uint8_t> b) { zipBytes += int64_t(b.size()); });
  return cpuSeconds() - t0;
}

int job(int32_t channels) {
  const Raster photo = testPhoto(3000, 4000);
  const FilmJob j = bigJob(photo, channels);
  // Read after the photo exists, so the later peak can be set against what the photo alone cost.
  const double before = maxRssMiB();
  int64_t bytes = 0;
  const double s = runJob(photo, j, bytes);
  const FilmGeometry g = filmGeometry(j.settings);
  std::printf("%zu canais simulados, fotolitos %d × %d px a 600 DPI: %.1f s de processador, ZIP %.1f MiB, "
              "memória máxima %.0f MiB (%.0f MiB antes do trabalho, com a foto de 3000 × 4000)\n",
              j.doc.channels.size(), g.filmW, g.filmH, s, bytes / 1048576.0, maxRssMiB(), before);
  return 0;
}

int dump(const std::string& dir) {
  const Raster photo = testPhoto(3000, 4000);
  const FilmJob j = bigJob(photo, 6);
  // The raw RGBA photo is written so the wasm runner works on the same pixels. The settings in the
  // JSON repeat those of bigJob and must be kept in step with it.
  std::ofstream(dir + "/photo.rgba", std::ios::binary).write(reinterpret_cast<const char*>(photo.pixels.data()), photo.pixels.size());
  int64_t bytes = 0;
  const double s = runJob(photo, j, bytes);
  std::string json = "{\"w\":" + std::to_string(photo.width) + ",\"h\":" + std::to_string(photo.height) +
                     ",\"seconds\":" + std::to_string(s) + ",\"zipBytes\":" + std::to_string(bytes) +
                     ",\"channels\":" + std::to_string(j.doc.channels.size()) + ",\"job\":{\"doc\":" +
                     separationDocJson(j.doc) + ",\"settings\":{\"artWidthMm\":300,\"artHeightMm\":400," +
                     "\"marginMm\":15,\"dpi\":600},\"artName\":\"bench\",\"only\":null}}";
  std::printf("%s\n", json.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments, the error table is printed and then the 6-channel job is run.
  if (argc == 3 && std::strcmp(argv[1], "--job") == 0) return job(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2]);
  errorTable();
  return job(6);
}
