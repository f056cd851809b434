// Exports of engine.wasm for the image worker: header dimensions, reduction with its pyramid, analysis.
// Every export returns an int32 status: 0 = success, the result left in the result buffer
// (kp_result_ptr() >>> 0, kp_result_size(); copy it out, then kp_result_release()); 1 = failure, the
// Portuguese line to show in kp_error_message() (a UTF-8 C string). Input buffers are the caller's:
// malloc them, copy the bytes in, free them after the call (the engine keeps no pointer to them).
// Pixels are RGBA, 8 bits per channel, unpremultiplied (as ImageData gives them), rows packed
// (stride = 4 × width). Numbers above 2^31 do not occur in these arguments.
//
// int32 kp_image_header(const uint8* bytes, uint32 size, double fileSize)
//   bytes/size: the first bytes of the file (64 KiB is enough for almost every file; pass the whole
//   file when it is smaller); fileSize: the whole file's byte size.
//   Result (UTF-8 JSON):  {"format":"png"|"jpeg"|"webp"|"gif","width":W,"height":H}, plus
//                         "orientation":2..8 for a JPEG whose EXIF tag turns it (absent = 1)
//                     or  {"needBytes":N}: the header lies further in (a JPEG with large metadata);
//                         call again with the first N bytes (N <= fileSize; it at least doubles).
//   Fails with "Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG." for an unknown
//   format or a malformed/truncated header, and with "Imagem grande demais: W × H px. O limite é de
//   100 megapixels." when W × H exceeds the decode budget: do not decode the file then.
//
// int32 kp_image_reduce(const uint8* rgba, int32 width, int32 height, int32 side)
//   rgba: the image at its native size (width × height × 4 bytes); side: the longest side allowed
//   (2048 for the working image). Reduces (never enlarges) and builds the pyramid.
//   Result (binary, all offsets from the start of the result buffer):
//     bytes [0, 4)      uint32 little-endian J: length of the JSON table
//     bytes [4, 4 + J)  UTF-8 JSON {"width":w,"height":h,"levels":[{"w":…,"h":…,"offset":…,"size":…},…]}
//     then the pixels of each level at its `offset` (a multiple of 16), `size` = w × h × 4 bytes.
//   levels[0] is the working raster (w = width, h = height); each next level halves each side (floor)
//   until a side is 2 or less; at most 12 levels. Fails with "Tamanho de imagem inválido." for sizes
//   below 1, or the out-of-memory line.
//
// int32 kp_image_svg(const char* svg, uint32 length, int32 side)
//   An SVG file opened as an artwork: the engine's import (its limits, what it drops) makes the
//   sanitised document, and only that document is drawn, by the engine's path rasteriser. The native
//   size is the root's width and height in pixels (a file with only a viewBox: the view box size),
//   scaled down so the longer side is at most 16384; the drawing is made at that size reduced to fit
//   `side` (never enlarged), on a transparent background. Result: as kp_image_reduce, with
//   "native":{"w","h"} in the JSON table. Fails with the import's message.
//
// int32 kp_image_svg_print(const char* svg, uint32 length, double x, double y, double w, double h,
//                          double widthPx, double heightPx, double dpi)
//   The print file of an opened SVG: the window (x, y, w, h: fractions of the art, the whole art
//   0, 0, 1, 1) of its sanitised document drawn at widthPx × heightPx by the path rasteriser, band by
//   band into an RGBA PNG recording `dpi`. Result: a first line of JSON {"transparent":bool} (whether
//   any pixel is not opaque), a line feed, then the PNG bytes. Fails with the import's message or
//   "Tamanho de impressão inválido.".
//
// int32 kp_image_svg_print_stream(const char* svg, uint32 length, double x, double y, double w, double h,
//                                 double widthPx, double heightPx, double dpi)
//   The same PNG handed out a piece at a time (engine/wasm/print_stream.cpp; its state says whether
//   any pixel is not opaque). The stream keeps the imported document. Result (JSON): {"stream":n}.
//
// int32 kp_image_svg_window(const char* svg, uint32 length, double x, double y, double w, double h,
//                           int32 widthPx, int32 heightPx)
//   The same window drawn as RGBA pixels (widthPx × heightPx × 4 bytes, rows packed). Result: the pixels.
//
// int32 kp_image_whole(const uint8* bytes, uint32 size)
//   The whole file: 0 when its structure is complete and its data can cover its declared size; fails
//   with "Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG." otherwise.
//
// int32 kp_image_analyze(const uint8* rgba, int32 width, int32 height)
//   Result (UTF-8 JSON): the analysis {"width","height","transparentShare","flatShare",
//   "palette":[{"rgb":[r,g,b],"share"}],"paletteCoverage","tightShare","blockSize",
//   "fakeBackground":{"light","dark","size"}|null,"suggested":"logo"|"illustration"|"photo","reason"}.
//   Fails only on invalid sizes or memory.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "engine/core/checked.h"
#include "engine/core/error.h"
#include "engine/imaging/analysis.h"
#include "engine/imaging/exif_orientation.h"
#include "engine/imaging/image_header.h"
#include "engine/imaging/reduce.h"
#include "engine/imaging/whole_file.h"
#include "engine/imaging/worker_results.h"
#include "engine/gangsheet/art_print.h"
#include "engine/gangsheet/svg_painter.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_shapes.h"
#include "engine/wasm/boundary.h"
#include "engine/wasm/print_stream.h"

namespace {

kp::RasterView packedView(const uint8_t* rgba, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || rgba == nullptr) throw kp::UserError("Tamanho de imagem inválido.");
  const int64_t bytes = kp::Raster::byteSize(width, height);
  return {std::span<const uint8_t>(rgba, static_cast<size_t>(bytes)), width, height, int64_t{width} * 4};
}

}  // namespace

KP_EXPORT int32_t kp_image_header(const uint8_t* bytes, uint32_t size, double fileSize) {
  return kp::wasm::guarded([&] {
    const std::span<const uint8_t> prefix(bytes, size);
    const kp::HeaderProbe probe = kp::probeImageHeader(prefix, static_cast<int64_t>(fileSize));
    const bool jpeg = probe.header && probe.header->format == kp::ImageFormat::jpeg;
    kp::wasm::setResult(kp::headerProbeToJson(probe, jpeg ? kp::jpegOrientation(prefix) : 1));
  });
}

KP_EXPORT int32_t kp_image_reduce(const uint8_t* rgba, int32_t width, int32_t height, int32_t side) {
  return kp::wasm::guarded([&] {
    const kp::Raster working = kp::reduceToFit(packedView(rgba, width, height), side);
    kp::wasm::setResult(kp::packLevels(kp::buildLevels(working.view())));
  });
}

KP_EXPORT int32_t kp_image_analyze(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    kp::wasm::setResult(kp::analysisToJson(kp::analyzeImage(packedView(rgba, width, height))));
  });
}

namespace {

// An SVG's size is only a number in its text: beyond this side it is scaled down.
constexpr double kMaxSvgSide = 16384;

// The native pixel size of a document: its width and height as lengths, else its view box.
void nativeSvgSize(const kp::VectorDocument& d, int32_t& w, int32_t& h) {
  double nw = kp::parseLength(d.width).value_or(0), nh = kp::parseLength(d.height).value_or(0);
  if (!(nw > 0 && nh > 0)) nw = d.viewBox[2], nh = d.viewBox[3];
  const double s = std::min(1.0, kMaxSvgSide / std::max(nw, nh));
  w = std::max(1, static_cast<int32_t>(std::lround(nw * s)));
  h = std::max(1, static_cast<int32_t>(std::lround(nh * s)));
}

}  // namespace

KP_EXPORT int32_t kp_image_svg(const char* svg, uint32_t length, int32_t side) {
  return kp::wasm::guarded([&] {
    kp::SvgImportResult imported = kp::importSvg({svg, length});
    int32_t nativeW = 0, nativeH = 0;
    nativeSvgSize(imported.document, nativeW, nativeH);
    const double t = std::min(1.0, side / static_cast<double>(std::max(nativeW, nativeH)));
    const int32_t w = std::max(1, static_cast<int32_t>(std::lround(nativeW * t)));
    const int32_t h = std::max(1, static_cast<int32_t>(std::lround(nativeH * t)));
    kp::Raster drawing(w, h);  // transparent
    int32_t artW = 0, artH = 0;  // the painter's frame: the view box at 2048 px on its longer side
    kp::svgArtSize(imported.document, artW, artH);
    const kp::SvgArtPainter painter(std::move(imported.document), artW, artH);
    painter.paint({drawing.pixels.data(), w, h, int64_t{w} * 4, 0}, {0, 0, artW, artH}, {0, 0, double(w), double(h)}, 0);
    kp::wasm::setResult(kp::packLevels(kp::buildLevels(drawing.view()), nativeW, nativeH));
  });
}

KP_EXPORT int32_t kp_image_whole(const uint8_t* bytes, uint32_t size) {
  return kp::wasm::guarded([&] {
    const std::span<const uint8_t> file(bytes, size);
    kp::checkWholeFile(kp::readImageHeader(file), file);
  });
}

namespace {

// The painter of an SVG's sanitised document and its frame (the view box at 2048 px on its longer side).
struct SvgArt {
  kp::PixelRect frame;
  std::unique_ptr<kp::SvgArtPainter> painter;
};

SvgArt importedArt(const char* svg, uint32_t length) {
  kp::SvgImportResult imported = kp::importSvg({svg, length});
  SvgArt art;
  kp::svgArtSize(imported.document, art.frame.w, art.frame.h);
  art.painter = std::make_unique<kp::SvgArtPainter>(std::move(imported.document), art.frame.w, art.frame.h);
  return art;
}

kp::ArtPrint artPrint(double widthPx, double heightPx, double dpi) {
  if (!(widthPx >= 1 && heightPx >= 1 && widthPx < 2147483648.0 && heightPx < 2147483648.0 && dpi > 0))
    throw kp::UserError("Tamanho de impressão inválido.");
  return {static_cast<int64_t>(widthPx), static_cast<int64_t>(heightPx), dpi};
}

}  // namespace

KP_EXPORT int32_t kp_image_svg_print(const char* svg, uint32_t length, double x, double y, double w, double h, double widthPx,
                                     double heightPx, double dpi) {
  return kp::wasm::guarded([&] {
    const SvgArt art = importedArt(svg, length);
    const kp::ArtPrint print = artPrint(widthPx, heightPx, dpi);
    std::string png;
    const kp::ByteSink sink = [&](std::span<const uint8_t> b) { png.append(reinterpret_cast<const char*>(b.data()), b.size()); };
    const bool transparent = kp::writeArtPng(*art.painter, art.frame, {x, y, w, h}, print, sink);
    kp::wasm::setResult(std::string("{\"transparent\":") + (transparent ? "true" : "false") + "}\n" + png);
  });
}

KP_EXPORT int32_t kp_image_svg_window(const char* svg, uint32_t length, double x, double y, double w, double h, int32_t widthPx,
                                      int32_t heightPx) {
  return kp::wasm::guarded([&] {
    const SvgArt art = importedArt(svg, length);
    const kp::Raster r = kp::renderArtWindow(*art.painter, art.frame, {x, y, w, h}, widthPx, heightPx);
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(r.pixels.data()), r.pixels.size()));
  });
}

KP_EXPORT int32_t kp_image_svg_print_stream(const char* svg, uint32_t length, double x, double y, double w, double h,
                                            double widthPx, double heightPx, double dpi) {
  return kp::wasm::guarded([&] {
    auto art = std::make_shared<SvgArt>(importedArt(svg, length));
    const kp::ArtPrint print = artPrint(widthPx, heightPx, dpi);
    std::unique_ptr<kp::PngStream> stream(new kp::PngStream(kp::artPngStream(*art->painter, art->frame, {x, y, w, h}, print)));
    kp::wasm::setResult("{\"stream\":" + std::to_string(kp::wasm::openPrintStream(std::move(stream), art)) + "}");
  });
}
