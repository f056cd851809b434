// KolmiCheck on a 2048 × 2048 artwork (the studio's largest working image): transparent
// background, a large disc with soft edges and a light fringe, strokes 1 to 4 px wide, a halftone
// dot field, scattered specks and faint residue, so every pass has work to do.
//   check_bench               prints the native time
//   check_bench --dump DIR    also writes DIR/artwork.rgba and DIR/report.json and prints JSON
//                             {"w","h","ms","cpuMs"}; bench/check_wasm.bench.mjs times the same artwork in
//                             engine.wasm and compares (goal: wasm ≤ 2.5 × native).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/check/check_json.h"
#include "engine/check/print_check.h"

namespace {

constexpr int32_t kSide = 2048;
const kp::CheckParams kParams{4096, 4096, 30, 0.3};

void put(kp::Raster& r, int32_t x, int32_t y, uint8_t cr, uint8_t cg, uint8_t cb, uint8_t a) {
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
  uint8_t* p = r.pixel(x, y);
  p[0] = cr, p[1] = cg, p[2] = cb, p[3] = a;
}

kp::Raster artwork() {
  kp::Raster r(kSide, kSide);
  const double cx = 900, cy = 900, radius = 700;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - cx, y - cy) - radius;
      if (d <= 0) put(r, x, y, 160, 30, 40, 255);
      else if (d < 1.5) put(r, x, y, 160, 30, 40, static_cast<uint8_t>(255 * (1.5 - d) / 1.5));
      else if (d < 2.5 && x > cx) put(r, x, y, 250, 250, 250, 120);  // a light fringe on the right half
    }
  for (int32_t i = 0; i < 40; ++i) {  // strokes 1..4 px wide inside and outside the disc
    const int32_t y0 = 200 + i * 40, width = 1 + i % 4;
    for (int32_t y = y0; y < y0 + width; ++y)
      for (int32_t x = 1650; x < 2000; ++x) put(r, x, y, 20, 20, 20, 255);
  }
  for (int32_t gy = 1650; gy < kSide - 8; gy += 8)  // halftone dots, growing left to right
    for (int32_t gx = 40; gx < 1600; gx += 8) {
      const int32_t rad = 1 + (gx - 40) * 3 / 1560;
      for (int32_t dy = -rad; dy <= rad; ++dy)
        for (int32_t dx = -rad; dx <= rad; ++dx)
          if (dx * dx + dy * dy <= rad * rad) put(r, gx + dx, gy + dy, 10, 10, 10, 255);
    }
  uint32_t seed = 12345;  // specks: a fixed linear congruential sequence
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t x = 1650 + static_cast<int32_t>(next() % 350), y = 1700 + static_cast<int32_t>(next() % 300);
    put(r, x, y, 0, 0, 0, 255);
    put(r, x + 1, y, 0, 0, 0, 255);
  }
  for (int32_t y = 60; y < 160; ++y)  // faint residue of an old background
    for (int32_t x = 1700; x < 1900; ++x) put(r, x, y, 230, 230, 230, 12);
  return r;
}

struct Timing {
  double wallMs = 0, cpuMs = 0;  // medians; CPU time (user + system) is what a busy machine distorts least
};

Timing measure(const kp::Raster& image, std::string& json) {
  std::vector<double> wall, cpu;
  for (int32_t run = 0; run < 6; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    json = kp::checkReportJson(kp::checkPrint(image.view(), kParams));
    const std::chrono::duration<double, std::milli> dt = std::chrono::steady_clock::now() - t0;
    if (run == 0) continue;  // the first run warms the caches and the allocator
    wall.push_back(dt.count());
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const kp::Raster image = artwork();
  std::string json;
  const Timing t = measure(image, json);
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    const std::string dir = argv[2];
    std::ofstream(dir + "/artwork.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    std::ofstream(dir + "/report.json", std::ios::binary) << json;
    std::printf("{\"w\":%d,\"h\":%d,\"ms\":%.2f,\"cpuMs\":%.2f}\n", kSide, kSide, t.wallMs, t.cpuMs);
    return 0;
  }
  std::printf("KolmiCheck %d × %d, nativo: %.1f ms, CPU %.1f ms (medianas de 5)\n", kSide, kSide, t.wallMs, t.cpuMs);
  return 0;
}
