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
// int32 kp_image_analyze(const uint8* rgba, int32 width, int32 height)
//   Result (UTF-8 JSON): the analysis {"width","height","transparentShare","flatShare",
//   "palette":[{"rgb":[r,g,b],"share"}],"paletteCoverage","tightShare","blockSize",
//   "fakeBackground":{"light","dark","size"}|null,"suggested":"logo"|"illustration"|"photo","reason"}.
//   Fails only on invalid sizes or memory.
#include <span>
#include <string>

#include "engine/core/checked.h"
#include "engine/core/error.h"
#include "engine/imaging/analysis.h"
#include "engine/imaging/exif_orientation.h"
#include "engine/imaging/image_header.h"
#include "engine/imaging/reduce.h"
#include "engine/imaging/worker_results.h"
#include "engine/wasm/boundary.h"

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
