// The print export of the halftone: a 25 × 30 cm art from a 1707 × 2048 photo-like working image,
// exported at 600 DPI requested (the pixel budget gives 379 DPI, 3730 × 4476 px), in the "mono" and
// "color" modes: plan, paint, and paint + PNG encode (streamed, with pHYs), against ImageMagick's
// ordered dither (`-ordered-dither h6x6a`) plus PNG write of the same image at the same size as a
// crude peer. Also prints the measured tone reproduction at 600 DPI. Goal: whole export < 4 s.
//   halftone_bench               prints the table
//   halftone_bench --dump DIR    also writes DIR/working.rgba and prints JSON {"w","h","mono":{…},
//                                "color":{…}} with times and the FNV-1a hash of each PNG, for
//                                bench/halftone_wasm.bench.mjs (goal: wasm ≤ 2.5 × native).
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/encode/png_writer.h"
#include "engine/halftone/dot_size.h"
#include "engine/halftone/export.h"
#include "engine/halftone/grid.h"
#include "engine/halftone/plan.h"

namespace {

// Times are processor time of this process (the machine is shared: wall time varies with the
// load of other jobs); the peer's is its processor time as a child process.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double childCpuMs() {
  struct rusage u {};
  getrusage(RUSAGE_CHILDREN, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
struct Clock {
  using time_point = double;
  static double now() { return cpuMs(); }
};
double msSince(double t) { return cpuMs() - t; }

// Smooth colour fields with a few sharp shapes: sums of sines, a dark disc, a white band.
kp::Raster photo(int32_t w, int32_t h) {
  kp::Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      uint8_t* p = r.pixel(x, y);
      const double a = 0.5 + 0.25 * std::sin(7 * u + 3 * v) + 0.2 * std::sin(23 * u * v + 1);
      const double b = 0.5 + 0.3 * std::cos(5 * v - 4 * u) + 0.15 * std::sin(41 * v);
      const double c = 0.5 + 0.35 * std::sin(11 * (u + v)) * std::cos(3 * u);
      p[0] = uint8_t(255 * std::clamp(a, 0.0, 1.0)), p[1] = uint8_t(255 * std::clamp(b, 0.0, 1.0));
      p[2] = uint8_t(255 * std::clamp(c, 0.0, 1.0)), p[3] = 255;
      if (std::hypot(u - 0.3, v - 0.6) < 0.12) p[0] = p[1] = p[2] = 20;
      if (std::fabs(v - 0.25) < 0.02) p[0] = p[1] = p[2] = 250;
    }
  return r;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct Times {
  double plan = 0, paint = 0, export_ = 0;
  int64_t dots = 0;
  uint64_t hash = 0;
  size_t bytes = 0;
};

Times run(const kp::HalftoneSource& source, kp::Processing mode, const kp::ExportSize& size) {
  kp::HalftoneSettings s;
  s.processing = mode, s.widthCm = 25, s.dpi = 600, s.inkColor = {0, 0, 0}, s.shirtColor = {255, 255, 255};
  Times t;
  auto t0 = Clock::now();
  const kp::HalftonePlan plan = kp::buildHalftonePlan(source, s, 30);
  t.plan = msSince(t0);
  t.dots = plan.dotCount;
  t0 = Clock::now();
  const kp::Raster r = kp::renderForPrint(plan, size);
  t.paint = msSince(t0);
  std::vector<uint8_t> png;
  png.reserve(16 << 20);
  t0 = Clock::now();
  kp::writePrintPng(plan, size, kp::appendTo(png));
  t.export_ = msSince(t0) + t.plan;
  t.hash = fnv1a(png), t.bytes = png.size();
  if (const char* dir = std::getenv("KP_HALFTONE_BENCH_PNG_DIR"))  // for inspecting a difference
    std::ofstream(std::string(dir) + "/" + kp::processingName(mode) + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return t;
}

// ImageMagick: the working image enlarged to the print size, ordered dither, PNG written.
double imagemagick(const kp::Raster& img, const kp::ExportSize& size, const std::string& dir) {
  const std::string in = dir + "/working.png", out = dir + "/dither.png";
  std::vector<uint8_t> png = kp::encodePng({.width = img.width, .height = img.height},
                                           {img.pixels, img.height, int64_t{img.width} * 4});
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const std::string cmd = "convert " + in + " -resize " + std::to_string(size.widthPx) + "x" + std::to_string(size.heightPx) +
                          "! -colorspace gray -ordered-dither h6x6a " + out + " 2>/dev/null";
  const double t0 = childCpuMs();
  if (std::system(cmd.c_str()) != 0) return -1;
  return childCpuMs() - t0;
}

double measuredInk(double q) {
  kp::HalftonePlan plan;
  plan.kind = kp::PlanKind::dots, plan.widthCm = plan.heightCm = 5.08, plan.ink = kp::Rgb8{};
  const kp::ScreenGrid grid = kp::makeScreenGrid(5.08, 5.08, 30, 0);
  plan.dots.cellCm = grid.pitchCm;
  const float size = float(kp::dotSizeForCoverage(q, grid.pitchCm, kp::DotShape::circle));
  grid.forEachCell([&](int64_t, int64_t, double x, double y) {
    plan.dots.x.push_back(float(x)), plan.dots.y.push_back(float(y)), plan.dots.size.push_back(size);
  });
  plan.dotCount = plan.dots.count();
  const kp::Raster r = kp::renderForPrint(plan, kp::exportSize(5.08, 5.08, 600));
  double ink = 0;
  for (int32_t y = 410; y < 810; ++y)
    for (int32_t x = 410; x < 810; ++x) ink += r.pixel(x, y)[3] / 255.0;
  return ink / 160000;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc == 3 && std::string(argv[1]) == "--dump";
  const std::string dir = dump ? argv[2] : "/tmp";
  const kp::Raster img = photo(1707, 2048);
  const kp::HalftoneSource source = kp::buildHalftoneSource(img.view(), {});
  const kp::ExportSize size = kp::exportSize(25, 30, 600);
  const Times mono = run(source, kp::Processing::mono, size);
  const Times color = run(source, kp::Processing::color, size);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  if (dump) {
    std::ofstream(dir + "/working.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
    auto json = [](const Times& t) {
      char buf[200];
      std::snprintf(buf, sizeof buf, R"({"plan":%.1f,"paint":%.1f,"export":%.1f,"dots":%lld,"hash":"%016llx"})", t.plan,
                    t.paint, t.export_, static_cast<long long>(t.dots), static_cast<unsigned long long>(t.hash));
      return std::string(buf);
    };
    std::printf("{\"w\":%d,\"h\":%d,\"mono\":%s,\"color\":%s}\n", img.width, img.height, json(mono).c_str(), json(color).c_str());
    return 0;
  }
  const double peer = imagemagick(img, size, dir);
  std::printf("Exportação de impressão 25 × 30 cm pedida a 600 DPI: %d DPI, %d × %d px\n", size.dpi, size.widthPx, size.heightPx);
  for (const auto& [name, t] : {std::pair{"mono ", mono}, {"color", color}})
    std::printf("  %s  %7lld pontos  plano %6.1f ms  pintura %6.1f ms  plano+pintura+PNG %7.1f ms (%.1f MB)  meta < 4000 ms\n",
                name, static_cast<long long>(t.dots), t.plan, t.paint, t.export_, t.bytes / 1e6);
  if (peer > 0)
    std::printf("  ImageMagick -ordered-dither h6x6a + PNG: %7.1f ms   nosso mono/ImageMagick %.2f\n", peer, mono.export_ / peer);
  std::printf("  pico de memória (processo): %.0f MB\n", usage.ru_maxrss / 1024.0);
  std::printf("Reprodução de tom (círculos, 600 DPI, sem ganho nem ponto mínimo): pedido → medido\n");
  for (const double q : {0.05, 0.25, 0.5, std::numbers::pi / 4, 0.9, 1.0}) std::printf("  %.4f → %.4f\n", q, measuredInk(q));
  std::printf("  ganho 40 %%, alvo 50 %%: ponto %.4f → medido %.4f\n", kp::compensateDotGain(0.5, 0.4),
              measuredInk(kp::compensateDotGain(0.5, 0.4)));
  return 0;
}
