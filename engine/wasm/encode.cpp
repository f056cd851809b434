// Exports for encoding files in a worker: PNG (whole or streamed), the resolution chunk of PNG
// bytes made elsewhere, and ZIP packages. Pointers are module memory (JS: `p >>> 0`); every call
// returns 0 on success, else non-zero with kp_error_message(). Output bytes are left in the result
// buffer (kp_result_ptr / kp_result_size; copy them, then kp_result_release) and may be empty.
// Colour: 0 = RGBA 8-bit (4 bytes per pixel), 1 = grey 8-bit (1 byte), 2 = 1-bit (1 byte per
// pixel, white from 128). dpi 0 writes no pHYs. Dates are local time.
//
//   int32_t kp_png_encode(const uint8_t* pixels, int32_t width, int32_t height, int32_t colour, double dpi)
//     pixels: height rows of width pixels, packed. Result: the PNG file.
//   int32_t kp_png_set_dpi(const uint8_t* png, uint32_t size, double dpi)
//     Result: the same PNG with one pHYs right after IHDR. Fails with "não é um PNG".
//
//   Streamed PNG, one session at a time (a new begin drops an unfinished one). After each call the
//   result holds the file bytes produced since the previous call; the file is their concatenation.
//   int32_t kp_png_begin(int32_t width, int32_t height, int32_t colour, double dpi)
//   int32_t kp_png_push_rows(const uint8_t* rows, int32_t rowCount)   rows packed like kp_png_encode
//   int32_t kp_png_finish()                                           also proves the header
//   void    kp_png_abort()
//   On any failure the session is dropped and the bytes handed out so far are not a PNG.
//
//   ZIP, one at a time, members stored with their CRC-32 and sizes; the result of each call is the
//   next piece of the file, the file is their concatenation.
//   int32_t kp_zip_begin()
//   int32_t kp_zip_add(const char* name, uint32_t nameLength, const uint8_t* bytes, uint32_t size,
//                      int32_t year, int32_t month, int32_t day, int32_t hours, int32_t minutes, int32_t seconds)
//     name: UTF-8. Fails with "nome inválido ou repetido no ZIP: {nome}" or the 4 GB limit.
//   int32_t kp_zip_finish()
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/checked.h"
#include "engine/encode/png_dpi.h"
#include "engine/encode/png_writer.h"
#include "engine/encode/zip_writer.h"
#include "engine/wasm/boundary.h"

namespace {

std::string gPending;  // bytes produced by the open session since they were last handed out
std::unique_ptr<kp::PngWriter> gPng;
std::unique_ptr<kp::ZipWriter> gZip;

kp::ByteSink pendingSink() {
  return [](std::span<const uint8_t> b) { gPending.append(reinterpret_cast<const char*>(b.data()), b.size()); };
}

void handOut() {
  kp::wasm::setResult(std::move(gPending));
  gPending.clear();
}

kp::PngColor colourOf(int32_t code) {
  if (code < 0 || code > 2) throw std::invalid_argument("colour");
  return static_cast<kp::PngColor>(code);
}

kp::PixelRows rowsOf(const uint8_t* pixels, int32_t width, int32_t rows, kp::PngColor colour) {
  const int64_t stride = width > 0 ? kp::checkedMul(width, kp::pngSourceBytesPerPixel(colour)) : 0;
  const int64_t bytes = rows > 0 ? kp::checkedMul(stride, rows) : 0;
  return {{pixels, static_cast<size_t>(bytes)}, rows, stride};
}

// Runs `body` on an open session; a failure drops the session and whatever it had pending.
template <class Session, class F>
int32_t withSession(std::unique_ptr<Session>& session, F&& body) {
  const int32_t status = kp::wasm::guarded([&] {
    if (!session) throw std::logic_error("no session open");
    body(*session);
    handOut();
  });
  if (status != 0) {
    session.reset();
    gPending.clear();
  }
  return status;
}

}  // namespace

KP_EXPORT int32_t kp_png_encode(const uint8_t* pixels, int32_t width, int32_t height, int32_t colour, double dpi) {
  return kp::wasm::guarded([&] {
    const kp::PngColor c = colourOf(colour);
    std::string out;
    kp::PngWriter writer({width, height, c, dpi},
                         [&](std::span<const uint8_t> b) { out.append(reinterpret_cast<const char*>(b.data()), b.size()); });
    writer.pushRows(rowsOf(pixels, width, height, c));
    writer.finish();
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_png_set_dpi(const uint8_t* png, uint32_t size, double dpi) {
  return kp::wasm::guarded([&] {
    const std::vector<uint8_t> out = kp::setPngDpi({png, size}, dpi);
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  });
}

KP_EXPORT int32_t kp_png_begin(int32_t width, int32_t height, int32_t colour, double dpi) {
  gPng.reset();
  gPending.clear();
  return kp::wasm::guarded([&] {
    gPng = std::make_unique<kp::PngWriter>(kp::PngParams{width, height, colourOf(colour), dpi}, pendingSink());
    handOut();
  });
}

KP_EXPORT int32_t kp_png_push_rows(const uint8_t* rows, int32_t rowCount) {
  return withSession(gPng, [&](kp::PngWriter& w) {
    w.pushRows(rowsOf(rows, static_cast<int32_t>(w.params().width), rowCount, w.params().color));
  });
}

KP_EXPORT int32_t kp_png_finish() {
  const int32_t status = withSession(gPng, [](kp::PngWriter& w) { w.finish(); });
  gPng.reset();
  return status;
}

KP_EXPORT void kp_png_abort() {
  gPng.reset();
  gPending.clear();
}

KP_EXPORT int32_t kp_zip_begin() {
  gZip.reset();
  gPending.clear();
  return kp::wasm::guarded([] {
    gZip = std::make_unique<kp::ZipWriter>(pendingSink());
    handOut();
  });
}

KP_EXPORT int32_t kp_zip_add(const char* name, uint32_t nameLength, const uint8_t* bytes, uint32_t size, int32_t year,
                             int32_t month, int32_t day, int32_t hours, int32_t minutes, int32_t seconds) {
  return withSession(gZip, [&](kp::ZipWriter& z) {
    z.add({name, nameLength}, {bytes, size}, {year, month, day, hours, minutes, seconds});
  });
}

KP_EXPORT int32_t kp_zip_finish() {
  const int32_t status = withSession(gZip, [](kp::ZipWriter& z) { z.finish(); });
  gZip.reset();
  return status;
}
