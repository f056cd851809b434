/*
 * Clears a uniform background that touches the image borders. The code first averages the opaque
 * border pixels, and gives up when most of the border is already clear or when under 60 % of the
 * opaque border lies near that mean. Otherwise it floods from every border pixel over 4-neighbours
 * that are transparent or within the RGB threshold. It then fades the alpha of unflooded pixels
 * beside the flood and zeroes the flooded alpha.
 */
#include "engine/cutout/border_flood.h"

#include <cmath>
#include <vector>

namespace kp {
namespace {

// Alpha below this counts as clear: such pixels are not averaged, and the flood always joins them.
constexpr uint8_t kOpaqueAlpha = 16;

double distanceTo(const uint8_t* p, double r, double g, double b) {
  const double dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Top and bottom rows in full, then the side columns without corners; the h > 1 and w > 1 checks
// keep a single row or column from being visited twice.
template <class F>
void forEachBorderPixel(int32_t w, int32_t h, F&& f) {
  for (int32_t x = 0; x < w; ++x) {
    f(x, 0);
    if (h > 1) f(x, h - 1);
  }
  for (int32_t y = 1; y + 1 < h; ++y) {
    f(0, y);
    if (w > 1) f(w - 1, y);
  }
}

}  // namespace

BorderRemoval removeBorderBackground(Raster& image, double tolerance) {
  const int32_t w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return {false, std::nullopt, "A imagem já tem fundo transparente."};
  int64_t border = 0, clear = 0;
  double sum[3] = {0, 0, 0};
  forEachBorderPixel(w, h, [&](int32_t x, int32_t y) {
    const uint8_t* p = image.pixel(x, y);
    ++border;
    if (p[3] < kOpaqueAlpha) {
      ++clear;
      return;
    }
    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
  });
  // More than half of the border is clear. Passing this check also leaves at least one opaque
  // border pixel, so the means below never divide by zero.
  if (2 * clear > border) return {false, std::nullopt, "A imagem já tem fundo transparente."};
  const int64_t opaque = border - clear;
  const double mr = sum[0] / opaque, mg = sum[1] / opaque, mb = sum[2] / opaque;
  // Threshold in RGB units: tolerance times 4.41, so 18 gives 79.38.
  const double x = tolerance * 4.41;
  int64_t near = 0;
  forEachBorderPixel(w, h, [&](int32_t px, int32_t py) {
    const uint8_t* p = image.pixel(px, py);
    // The uniformity check uses at least 30, so a small tolerance alone does not make it fail.
    if (p[3] >= kOpaqueAlpha && distanceTo(p, mr, mg, mb) <= std::max(x, 30.0)) ++near;
  });
  if (near < 0.6 * opaque) return {false, std::nullopt, "Não encontrei um fundo de cor uniforme nas bordas."};

  auto joins = [&](const uint8_t* p) { return p[3] < kOpaqueAlpha || distanceTo(p, mr, mg, mb) <= x; };
  std::vector<uint8_t> flooded(static_cast<size_t>(checkedMul(w, h)), 0);
  // A queue for a breadth-first walk. Each pixel is pushed at most once, because flooded is set
  // before the push, and head only moves forward.
  std::vector<int32_t> queue;  // pixel indices (an image is at most 2^31 pixels here)
  auto visit = [&](int32_t px, int32_t py) {
    const int64_t i = int64_t{py} * w + px;
    if (flooded[i] || !joins(image.pixel(px, py))) return;
    flooded[i] = 1;
    queue.push_back(static_cast<int32_t>(i));
  };
  forEachBorderPixel(w, h, visit);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t px = queue[head] % w, py = queue[head] / w;
    if (px > 0) visit(px - 1, py);
    if (px + 1 < w) visit(px + 1, py);
    if (py > 0) visit(px, py - 1);
    if (py + 1 < h) visit(px, py + 1);
  }
  // Releases the queue's memory before the per-pixel passes.
  std::vector<int32_t>().swap(queue);

  // Feather first (it reads the flood), then clear: neither step reads alpha written by the other.
  const double divisor = x > 0 ? 0.5 * x : 1;
  for (int32_t py = 0; py < h; ++py) {
    for (int32_t px = 0; px < w; ++px) {
      const int64_t i = int64_t{py} * w + px;
      if (flooded[i]) continue;
      // Only unflooded pixels with a flooded 4-neighbour are faded.
      const bool touches = (px > 0 && flooded[i - 1]) || (px + 1 < w && flooded[i + 1]) ||
                           (py > 0 && flooded[i - w]) || (py + 1 < h && flooded[i + w]);
      if (!touches) continue;
      uint8_t* p = image.pixel(px, py);
      const double d = distanceTo(p, mr, mg, mb);
      // Between x and 1.5x, alpha scales by (d - x)/(x/2), capped at 1; for example, d = 1.25x
      // keeps half the alpha.
      if (d < 1.5 * x) p[3] = static_cast<uint8_t>(std::floor(p[3] * std::min(1.0, (d - x) / divisor) + 0.5));
    }
  }
  // Only alpha changes; the RGB of cleared pixels stays as it was.
  for (int64_t i = 0; i < int64_t{w} * h; ++i)
    if (flooded[i]) image.pixels[4 * i + 3] = 0;
  // The reported colour is the border mean, rounded half up per channel.
  return {true, Rgb8{static_cast<uint8_t>(std::floor(mr + 0.5)), static_cast<uint8_t>(std::floor(mg + 0.5)),
                     static_cast<uint8_t>(std::floor(mb + 0.5))},
          ""};
}

}  // namespace kp
