/*
 * Maps a fractional window of one art onto a print of a given pixel size. It paints the result
 * either into a single raster or band by band into a streamed PNG. Both entry points run
 * checkPrint before allocating anything. paintArtWindow places the whole art so that the window
 * fills the print, and leaves clipping to the painter. The PNG stream's band callback holds the
 * painter by reference, so the painter must outlive the stream, while writeArtPng drains the
 * stream at once.
 */
#include "engine/gangsheet/art_print.h"

#include <algorithm>
#include <span>

#include "engine/core/error.h"

namespace kp {
namespace {

// Rows of a band: about 16 MB of pixels, so a wide roll still paints in few passes over the art.
constexpr int64_t kBandBytes = int64_t{16} << 20;

// Assuming 4 bytes per RGBA pixel, a 10000 px wide print gets 16777216 / 40000 = 419 rows per
// band. A 100 px wide print would get 41943 rows, which is clamped to the print height and at most
// 4096. A print wider than about 4 million pixels gets 0, which is clamped up to 1 row.
int32_t bandRows(int64_t widthPx, int64_t heightPx) {
  return static_cast<int32_t>(std::clamp<int64_t>(kBandBytes / (4 * widthPx), 1, std::min<int64_t>(heightPx, 4096)));
}

void checkPrint(const ArtWindow& w, const ArtPrint& p) {
  // The width limit of 2^30 and the height limit of 2^31 - 1 keep both sizes inside int32_t, since
  // they are later cast to that type.
  if (p.widthPx < 1 || p.heightPx < 1 || p.widthPx > (int64_t{1} << 30) || p.heightPx > (int64_t{1} << 31) - 1)
    throw UserError("Tamanho de impressão inválido.");
  // Each test is written negated, so a NaN field fails every comparison and is refused. The 1e-9
  // slack accepts a window edge that lands just past 1 through rounding.
  if (!(w.w > 0) || !(w.h > 0) || !(w.x >= 0) || !(w.y >= 0) || !(w.x + w.w <= 1 + 1e-9) || !(w.y + w.h <= 1 + 1e-9))
    throw UserError("Tamanho de impressão inválido.");
}

}  // namespace

void paintArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                    const Surface& band) {
  // The whole art is placed so that the window covers the print exactly; the painter clips to the band.
  const double W = static_cast<double>(print.widthPx), H = static_cast<double>(print.heightPx);
  // Worked example: with window x = 0.25, w = 0.5 and W = 200, the art is drawn from x = -100 with
  // width 400. Print columns 0..200 therefore show art fractions 0.25..0.75.
  const RectD dest{-window.x / window.w * W, -window.y / window.h * H, W / window.w, H / window.h};
  art.paint(band, whole, dest, 0);
}

Raster renderArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, int32_t widthPx, int32_t heightPx) {
  // A raster carries no resolution, so the DPI is left at 0 here.
  const ArtPrint print{widthPx, heightPx, 0};
  checkPrint(window, print);
  Raster out(widthPx, heightPx);
  // The whole raster is one band: row stride of 4 bytes per pixel, first print row 0.
  paintArtWindow(art, whole, window, print, {out.pixels.data(), widthPx, heightPx, int64_t{widthPx} * 4, 0});
  return out;
}

PngStream artPngStream(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print) {
  checkPrint(window, print);
  const int32_t width = static_cast<int32_t>(print.widthPx);
  return PngStream({.width = print.widthPx, .height = print.heightPx, .color = PngColor::rgba, .dpi = print.dpi},
                   bandRows(print.widthPx, print.heightPx), [&art, whole, window, print, width](std::span<uint8_t> band, int32_t rows, int64_t first) {
                     paintArtWindow(art, whole, window, print, {band.data(), width, rows, int64_t{width} * 4, first});
                   });
}

bool writeArtPng(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                 const ByteSink& sink) {
  PngStream stream = artPngStream(art, whole, window, print);
  drainPng(stream, sink);
  // Read after the drain, so the flag covers every pixel of the print.
  return stream.transparent();
}

}  // namespace kp
