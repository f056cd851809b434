// One art alone at print size: a window of the art (fractions of its frame, the whole art by
// default) stretched over a print of widthPx × heightPx, drawn by the art's painter band by band.
// A vector art is drawn from its document at the print's own resolution, so the file is sharp at
// any DPI; the PNG is streamed row band by row band, so memory is one band whatever the size.
#pragma once
#include <cstdint>

#include "engine/core/raster.h"
#include "engine/encode/byte_sink.h"
#include "engine/encode/png_stream.h"
#include "engine/gangsheet/sheet_export.h"

namespace kp {

struct ArtWindow {
  double x = 0, y = 0, w = 1, h = 1;  // fractions of the art's width and height
};

struct ArtPrint {
  int64_t widthPx = 0, heightPx = 0;
  double dpi = 0;  // recorded in the PNG's pHYs chunk
};

// Paints the window of the art (whose frame is `whole`) onto `band`, a window of rows of a
// widthPx × heightPx print (band.width = widthPx).
void paintArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                    const Surface& band);

// The window as a raster of the print's size (transparent background).
[[nodiscard]] Raster renderArtWindow(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, int32_t widthPx,
                                     int32_t heightPx);

// The print as an RGBA PNG with its DPI, made band by band: handed out a piece at a time by the stream
// (which reads `art`: it must outlive the stream; `transparent()` says whether any pixel painted so
// far is not opaque), or all to `sink`, returning whether any pixel is not opaque.
[[nodiscard]] PngStream artPngStream(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print);
bool writeArtPng(const ArtPainter& art, const PixelRect& whole, const ArtWindow& window, const ArtPrint& print,
                 const ByteSink& sink);

}  // namespace kp
