// PNG encoding of print art: our streaming writer against libpng + zlib (levels 6 and 1, libpng's
// default adaptive filters) on the same images in the same run. Reports MP/s, bytes and the
// ratios to zlib-6 (goal on flat art and on dot screens: at least 5x its speed at no more than
// 1.15x its size).
//   encode_bench                      the comparison table
//   encode_bench --stream W H         streams a W x H RGBA sheet to a counting sink, prints max RSS
//   encode_bench --dump DIR           writes the raw images and our native timings (for the wasm runner)
#include <png.h>
#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/encode/png_writer.h"
#include "engine/encode/test_images.h"

namespace {

using kp::testimg::Kind;

struct Image {
  const char* name;
  Kind kind;
  int32_t w, h;
};
const Image kImages[] = {
    {"logo-plano-transparente", Kind::flatLogo, 6000, 6000},
    {"pontos-meio-tom", Kind::dots, 4000, 4000},
    {"foto", Kind::photo, 2000, 2000},
};

// Processor time of this process: the machine is shared, and wall time would measure the others.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

int64_t encodeOurs(const std::vector<uint8_t>& px, int32_t w, int32_t h) {
  int64_t bytes = 0;
  kp::PngWriter writer({w, h, kp::PngColor::rgba, 300}, [&](std::span<const uint8_t> b) { bytes += b.size(); });
  writer.pushRows({px, h, int64_t{w} * 4});
  writer.finish();
  return bytes;
}

int64_t encodeLibpng(const std::vector<uint8_t>& px, int32_t w, int32_t h, int level) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  int64_t bytes = 0;
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &bytes, [](png_structp p, png_bytep, png_size_t n) { *static_cast<int64_t*>(png_get_io_ptr(p)) += n; }, nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  for (int32_t y = 0; y < h; ++y) png_write_row(png, px.data() + int64_t{y} * w * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

struct Result {
  double seconds;
  int64_t bytes;
};
template <class F>
Result timeBest(int runs, F&& f) {
  Result best{1e30, 0};
  for (int i = 0; i < runs; ++i) {
    const double t0 = cpuSeconds();
    const int64_t bytes = f();
    best = {std::min(best.seconds, cpuSeconds() - t0), bytes};
  }
  return best;
}

int table() {
  std::printf("%-24s %-11s %-12s %9s %9s %12s %8s %8s\n", "imagem", "tamanho", "codificador", "ms", "MP/s", "bytes",
              "vel.x", "tam.x");
  for (const Image& im : kImages) {
    const std::vector<uint8_t> px = kp::testimg::rgba(im.kind, im.w, im.h);
    const double mp = double(im.w) * im.h / 1e6;
    const Result z6 = timeBest(2, [&] { return encodeLibpng(px, im.w, im.h, 6); });
    const Result z1 = timeBest(2, [&] { return encodeLibpng(px, im.w, im.h, 1); });
    const Result ours = timeBest(2, [&] { return encodeOurs(px, im.w, im.h); });
    const std::string size = std::to_string(im.w) + "x" + std::to_string(im.h);
    for (auto [label, r] : {std::pair{"kolmipro", ours}, {"libpng-z6", z6}, {"libpng-z1", z1}})
      std::printf("%-24s %-11s %-12s %9.1f %9.1f %12lld %8.2f %8.3f\n", im.name, size.c_str(), label, r.seconds * 1e3,
                  mp / r.seconds, static_cast<long long>(r.bytes), z6.seconds / r.seconds, double(r.bytes) / z6.bytes);
  }
  std::printf("ms = tempo de processador, melhor de 2; vel.x = velocidade / libpng-z6 ; tam.x = bytes / libpng-z6\n");
  return 0;
}

// A print sheet streamed band by band, as the gang sheet export does: only one band of pixels
// exists at a time. Max RSS must not grow with the height.
int stream(int32_t w, int32_t h) {
  const kp::PngParams params{w, h, kp::PngColor::rgba, 300};
  const int32_t perBand = kp::pngRowsPerBand(params);
  std::vector<uint8_t> band(size_t(perBand) * w * 4);
  int64_t bytes = 0;
  const double t0 = cpuSeconds();
  kp::writePng(params,
               {[&](int64_t first, int32_t n) {
                 // A repeating tile of the flat logo down the sheet, like copies on a roll.
                 for (int32_t r = 0; r < n; ++r)
                   kp::testimg::fillRgba(Kind::flatLogo, w, 2000, int32_t((first + r) % 2000), 1, band.data() + int64_t{r} * w * 4);
                 return kp::PixelRows{band, n, int64_t{w} * 4};
               }},
               [&](std::span<const uint8_t> b) { bytes += b.size(); });
  const double s = cpuSeconds() - t0;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("stream %dx%d RGBA: %lld bytes, %.1f s, %.1f MP/s, bands of %d rows (%.1f MiB), max RSS %.1f MiB\n", w, h,
              static_cast<long long>(bytes), s, double(w) * h / 1e6 / s, perBand, band.size() / 1048576.0,
              ru.ru_maxrss / 1024.0);
  return 0;
}

int dump(const std::string& dir) {
  std::printf("[\n");
  bool first = true;
  for (const Image& im : kImages) {
    const std::vector<uint8_t> px = kp::testimg::rgba(im.kind, im.w, im.h);
    std::ofstream(dir + "/" + im.name + ".rgba", std::ios::binary).write(reinterpret_cast<const char*>(px.data()), px.size());
    const Result ours = timeBest(3, [&] { return encodeOurs(px, im.w, im.h); });
    std::printf("%s{\"name\":\"%s\",\"w\":%d,\"h\":%d,\"ms\":%.2f,\"bytes\":%lld}\n", first ? "" : ",", im.name, im.w,
                im.h, ours.seconds * 1e3, static_cast<long long>(ours.bytes));
    first = false;
  }
  std::printf("]\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--stream") == 0) return stream(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2]);
  return table();
}
