// The image worker's kernels natively: reduction of a 6000 × 4000 photo to the 2048 px working image
// with its pyramid (what kp_image_reduce does), and the analysis of 2048 px rasters (kp_image_analyze):
// the reduced photo, and a logo over a painted checkerboard (the analysis's most expensive path, where
// the board is flood-filled away). bench/imaging_wasm.bench.mjs runs the same work in engine.wasm on
// the same pixels and prints the wasm/native ratios (goal: at most 2.5).
//   imaging_bench           a table
//   imaging_bench --json    timings and output fingerprints for the wasm runner
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/imaging/analysis.h"
#include "engine/imaging/reduce.h"
#include "engine/imaging/worker_results.h"

namespace {

// Pixels also made by bench/imaging_wasm.bench.mjs, byte for byte.
kp::Raster photo(int32_t w, int32_t h) {
  kp::Raster r(w, h);
  uint32_t state = 0x12345678u;
  uint8_t* p = r.pixels.data();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x, p += 4) {
      state = state * 1664525u + 1013904223u;
      const uint32_t n = state >> 24;
      p[0] = static_cast<uint8_t>((x * 255 / w + (n & 31)) & 255);
      p[1] = static_cast<uint8_t>((y * 255 / h + (n >> 3)) & 255);
      p[2] = static_cast<uint8_t>(((x + y) >> 4) & 255);
      p[3] = 255;
    }
  return r;
}

kp::Raster checkerLogo(int32_t w, int32_t h) {
  kp::Raster r(w, h);
  uint8_t* p = r.pixels.data();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x, p += 4) {
      const int32_t dx = x - w / 3, dy = y - h / 2, ex = x - 2 * w / 3, ey = y - h / 2;
      const int32_t g = ((x / 16 + y / 16) & 1) ? 204 : 255;
      const bool red = dx * dx + dy * dy <= (h / 3) * (h / 3), navy = ex * ex + ey * ey <= (h / 4) * (h / 4);
      p[0] = red ? 200 : navy ? 20 : g;
      p[1] = red ? 30 : navy ? 30 : g;
      p[2] = red ? 30 : navy ? 110 : g;
      p[3] = 255;
    }
  return r;
}

uint64_t fingerprint(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// Processor time of this process (user + system), milliseconds: the machine is shared, so wall time
// would measure the neighbours' load; the wasm runner measures the same way.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Best of `runs`, processor milliseconds; `out` keeps the last result.
double best(int runs, const std::function<std::string()>& work, std::string& out) {
  double ms = 1e300;
  for (int k = 0; k < runs; ++k) {
    const double t0 = cpuMs();
    out = work();
    ms = std::min(ms, cpuMs() - t0);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
  const kp::Raster big = photo(6000, 4000);
  std::string reduced, photoAnalysis, logoAnalysis;
  const double reduceMs = best(3, [&] {
    const kp::Raster working = kp::reduceToWorkingSize(big.view());
    return kp::packLevels(kp::buildLevels(working.view()));
  }, reduced);
  const kp::Raster working = kp::reduceToWorkingSize(big.view());
  const double analyzePhotoMs = best(5, [&] { return kp::analysisToJson(kp::analyzeImage(working.view())); }, photoAnalysis);
  const kp::Raster logo = checkerLogo(2048, 1365);
  const double analyzeLogoMs = best(5, [&] { return kp::analysisToJson(kp::analyzeImage(logo.view())); }, logoAnalysis);
  if (json) {
    std::printf("{\"reduceMs\":%.3f,\"analyzePhotoMs\":%.3f,\"analyzeLogoMs\":%.3f,\"reduced\":\"%016llx\","
                "\"photoAnalysis\":\"%016llx\",\"logoAnalysis\":\"%016llx\"}\n",
                reduceMs, analyzePhotoMs, analyzeLogoMs, static_cast<unsigned long long>(fingerprint(reduced)),
                static_cast<unsigned long long>(fingerprint(photoAnalysis)),
                static_cast<unsigned long long>(fingerprint(logoAnalysis)));
    return 0;
  }
  std::printf("%-44s %10s\n", "trabalho (nativo)", "ms de CPU");
  std::printf("%-44s %10.1f\n", "reduzir 6000x4000 -> 2048x1365 + niveis", reduceMs);
  std::printf("%-44s %10.1f\n", "analisar foto 2048x1365", analyzePhotoMs);
  std::printf("%-44s %10.1f\n", "analisar logo sobre quadriculado 2048x1365", analyzeLogoMs);
  std::printf("foto: %s\nlogo: %s\n", photoAnalysis.c_str(), logoAnalysis.c_str());
  return 0;
}
