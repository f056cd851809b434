#include "engine/gangsheet/art_print.h"

#include <algorithm>
#include <span>
#include <vector>

#include "engine/core/error.h"
#include "engine/encode/png_writer.h"

namespace kp {
namespace {

// Rows of a band: about 16 MB of pixels, so a wide roll still paints in few passes over the art.
constexpr int64_t kBandBytes = int64_t{16} << 20;

int32_t bandRows(int64_t widthPx, int64_t heightPx) {
  return static_cast<int32_t>(std::clamp<int64_t>(kBandBytes / (4 * widthPx), 1, std::min<int64_t>(heightPx, 4096)));
}

void checkPrint(const ArtWindow& w, const ArtPrint& p) {
  if (p.widthPx < 1 || p.heightPx < 1 || p.widthPx > (int64_t{1} << 30) || p.heightPx > (int64_t{1} << 31) - 1)
    throw UserError("Tamanho de impressão inválido.");
  if (!(w.w > 0) || !(w.h > 0) || !(w.x >= 0) || !(w.y >= 0) || !(w.x + w.w <= 1 + 1e-9) || !(w.y + w.h <= 1 + 1e-9))
    throw UserError("Tamanho de impressão inválido.");
}

}  // namespace

void paintArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                    const Surface& band) {
  // The whole art is placed so that the window covers the print exactly; the painter clips to the band.
  const double W = static_cast<double>(print.widthPx), H = static_cast<double>(print.heightPx);
  const RectD dest{-window.x / window.w * W, -window.y / window.h * H, W / window.w, H / window.h};
  art.paint(band, whole, dest, 0);
}

Raster renderArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, int32_t widthPx, int32_t heightPx) {
  const ArtPrint print{widthPx, heightPx, 0};
  checkPrint(window, print);
  Raster out(widthPx, heightPx);
  paintArtWindow(art, whole, window, print, {out.pixels.data(), widthPx, heightPx, int64_t{widthPx} * 4, 0});
  return out;
}

bool writeArtPng(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                 const ByteSink& sink) {
  checkPrint(window, print);
  const int32_t width = static_cast<int32_t>(print.widthPx);
  const int32_t rows = bandRows(print.widthPx, print.heightPx);
  PngWriter writer({.width = print.widthPx, .height = print.heightPx, .color = PngColor::rgba, .dpi = print.dpi}, sink);
  std::vector<uint8_t> band(static_cast<size_t>(Raster::byteSize(width, rows)));
  bool transparent = false;
  for (int64_t top = 0; top < print.heightPx; top += rows) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(rows, print.heightPx - top));
    const size_t bytes = static_cast<size_t>(Raster::byteSize(width, n));
    std::fill_n(band.begin(), bytes, uint8_t{0});
    paintArtWindow(art, whole, window, print, {band.data(), width, n, int64_t{width} * 4, top});
    for (size_t i = 3; i < bytes && !transparent; i += 4) transparent = band[i] != 255;
    writer.pushRows({std::span<const uint8_t>(band.data(), bytes), n, int64_t{width} * 4});
  }
  writer.finish();
  return transparent;
}

}  // namespace kp
