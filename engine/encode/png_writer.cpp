/*
 * Turns bands of source rows into PNG bytes. The constructor validates the parameters and sends
 * signature, IHDR, pHYs and sRGB to the sink. pushRows packs 1-bit rows, filters each row against
 * the one above and feeds it to a zlib encoder, whose output is gathered into IDAT chunks. finish
 * flushes the encoder, writes the last IDAT and IEND, and re-reads the header. writePng pulls
 * bands and encodePng pushes a whole image, both through one PngWriter.
 */
#include "engine/encode/png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/checked.h"
#include "engine/core/error.h"
#include "engine/encode/crc32.h"
#include "engine/encode/deflate.h"
#include "engine/encode/png_chunk.h"
#include "engine/encode/png_dpi.h"
#include "engine/encode/png_filter.h"
#include "engine/encode/png_header.h"

namespace kp {
namespace {

// An IDAT is sent once the gathered data reaches this size, so every IDAT but the last is at least
// 1 MiB.
constexpr int64_t kIdatBytes = 1 << 20;
// Default band budget for pngRowsPerBand.
constexpr int64_t kBandSourceBytes = 8'000'000;
// Rows are held whole (the filters need the row above); past this a row could not even be
// addressed in the wasm build, whose sizes are 32-bit.
constexpr int64_t kMaxRowBytes = int64_t{1} << 30;
constexpr const char* kShortBand = "faixa com menos pixels que o esperado";
constexpr const char* kMismatch = "o PNG gerado não confere com o tamanho pedido";

// Row size in the file: width 17 is 3 bytes when bilevel, 17 when grey and 68 when RGBA.
int64_t packedRowBytes(const PngParams& p) {
  return p.color == PngColor::bilevel ? (p.width + 7) / 8 : checkedMul(p.width, pngSourceBytesPerPixel(p.color));
}

void validate(const PngParams& p) {
  if (p.width < 1 || p.height < 1) throw UserError("dimensões inválidas para o PNG");
  if (p.width > png::kMaxChunkLength || p.height > png::kMaxChunkLength) throw UserError("PNG maior que o formato permite");
  if (p.dpi != 0) (void)pixelsPerMetre(p.dpi);  // 0 = no pHYs; anything else must be a real DPI
  // A row over 1 GiB is a memory limit, not a format fault, so it throws bad_alloc rather than
  // UserError.
  if (checkedMul(p.width, pngSourceBytesPerPixel(p.color)) > kMaxRowBytes) throw std::bad_alloc();
}

// Signature, IHDR, pHYs and sRGB: everything before the image data. Every pixel the engine writes is
// sRGB; the chunk (rendering intent 0, perceptual) says so to a RIP that would otherwise guess.
std::vector<uint8_t> headerBytes(const PngParams& p) {
  std::vector<uint8_t> out(png::kSignature.begin(), png::kSignature.end());
  uint8_t ihdr[13] = {};
  png::putU32(ihdr, static_cast<uint32_t>(p.width));
  png::putU32(ihdr + 4, static_cast<uint32_t>(p.height));
  ihdr[8] = p.color == PngColor::bilevel ? 1 : 8;
  // Colour type 6 is RGBA and 0 is grey; grey and bilevel differ only in bit depth.
  ihdr[9] = p.color == PngColor::rgba ? 6 : 0;
  png::appendChunk(out, "IHDR", ihdr);
  if (p.dpi > 0) {
    const std::vector<uint8_t> phys = png::physChunk(pixelsPerMetre(p.dpi));
    out.insert(out.end(), phys.begin(), phys.end());
  }
  const uint8_t perceptual[1] = {0};
  png::appendChunk(out, "sRGB", perceptual);
  return out;
}

// Eight source bytes per packed byte, most significant bit first, white (1) from 128 up.
void packBilevel(const uint8_t* src, int64_t width, uint8_t* out) {
  for (int64_t x = 0; x < width; x += 8) {
    uint8_t byte = 0;
    const int64_t n = std::min<int64_t>(8, width - x);
    // src >> 7 is 1 exactly for 128..255, and pixel k of the group goes to bit 7 - k. With width
    // 10 the second byte holds two pixels in its top bits, and the rest stay 0.
    for (int64_t k = 0; k < n; ++k) byte |= static_cast<uint8_t>((src[x + k] >> 7) << (7 - k));
    out[x / 8] = byte;
  }
}

}  // namespace

int32_t pngSourceBytesPerPixel(PngColor color) { return color == PngColor::rgba ? 4 : 1; }

int32_t pngRowsPerBand(const PngParams& p) {
  if (p.rowsPerBand > 0) return static_cast<int32_t>(std::min<int64_t>(p.rowsPerBand, p.height));
  // Example: 8,000,000 / (6732 * 4) = 297 rows. The max with 1 keeps the divisor positive when
  // width is 0, since this can run without validation.
  const int64_t rows = kBandSourceBytes / std::max<int64_t>(1, p.width * pngSourceBytesPerPixel(p.color));
  return static_cast<int32_t>(std::clamp<int64_t>(rows, 1, std::max<int64_t>(1, p.height)));
}

struct PngWriter::State {
  PngParams params;
  ByteSink sink;
  std::vector<uint8_t> header;
  int64_t rowBytes = 0;
  // `above` holds packed bytes, because filtering works on the row as stored in the file.
  std::vector<uint8_t> above, packed;  // the previous packed row (zeros before the first); a 1-bit row
  // RGBA filters over 4-byte pixels; grey and packed bilevel use 1.
  RowFilter filter;
  std::vector<uint8_t> idat;
  ZlibEncoder zlib;
  int64_t rowsDone = 0;
  bool finished = false;

  State(const PngParams& p, ByteSink s)
      : params(p),
        sink(std::move(s)),
        header(headerBytes(p)),
        rowBytes(packedRowBytes(p)),
        above(static_cast<size_t>(rowBytes), 0),
        packed(p.color == PngColor::bilevel ? static_cast<size_t>(rowBytes) : 0),
        filter(rowBytes, p.color == PngColor::rgba ? 4 : 1),
        zlib([this](std::span<const uint8_t> bytes) { gather(bytes); }) {}

  void gather(std::span<const uint8_t> bytes) {
    idat.insert(idat.end(), bytes.begin(), bytes.end());
    // The check comes after appending, so an IDAT can exceed 1 MiB by up to one encoder write.
    if (static_cast<int64_t>(idat.size()) >= kIdatBytes) emitIdat();
  }
  void emitIdat() {
    // Avoids an empty IDAT when finish runs just after a full one was sent.
    if (idat.empty()) return;
    uint8_t head[8];
    png::putU32(head, static_cast<uint32_t>(idat.size()));
    std::memcpy(head + 4, "IDAT", 4);
    uint8_t tail[4];
    // The CRC covers the type and the data, not the length.
    png::putU32(tail, crc32Update(crc32(std::span(head + 4, 4)), idat));
    sink(head);
    sink(idat);
    sink(tail);
    idat.clear();
  }
};

PngWriter::PngWriter(const PngParams& params, ByteSink sink) {
  validate(params);
  state_ = std::make_unique<State>(params, std::move(sink));
  // Headroom above 1 MiB, so a write that crosses the threshold does not reallocate.
  state_->idat.reserve(kIdatBytes + (1 << 19));
  state_->sink(state_->header);
}

PngWriter::~PngWriter() = default;

int64_t PngWriter::rowsWritten() const { return state_->rowsDone; }
const PngParams& PngWriter::params() const { return state_->params; }

void PngWriter::pushRows(const PixelRows& band) {
  State& s = *state_;
  const PngParams& p = s.params;
  // Pushing after finish, or pushing more rows than remain, fails as a size mismatch.
  if (band.rows < 0 || s.finished || band.rows > p.height - s.rowsDone) throw UserError(kMismatch);
  if (band.rows == 0) return;
  const int64_t sourceRow = checkedMul(p.width, pngSourceBytesPerPixel(p.color));
  // The last row needs only its source bytes, not a full stride. For 4 rows of stride 16: 3 * 16 +
  // 16 = 64 bytes, so 63 fails.
  if (band.strideBytes < sourceRow ||
      static_cast<int64_t>(band.bytes.size()) < checkedMul(band.rows - 1, band.strideBytes) + sourceRow)
    throw UserError(kShortBand);
  for (int32_t y = 0; y < band.rows; ++y) {
    const uint8_t* src = band.bytes.data() + y * band.strideBytes;
    if (p.color == PngColor::bilevel) {
      packBilevel(src, p.width, s.packed.data());
      // From here on the packed row is what is filtered and remembered as the row above.
      src = s.packed.data();
    }
    const std::span<const uint8_t> row(src, static_cast<size_t>(s.rowBytes));
    s.zlib.write(s.filter.filter(row, s.above));
    // Copied after filtering, since the filter reads `above` as the previous row.
    std::memcpy(s.above.data(), src, static_cast<size_t>(s.rowBytes));
  }
  s.rowsDone += band.rows;
}

void PngWriter::finish() {
  State& s = *state_;
  if (s.finished) return;
  if (s.rowsDone != s.params.height) throw UserError(kShortBand);
  // Set before the output, so a second call returns at once.
  s.finished = true;
  s.zlib.finish();
  s.emitIdat();
  std::vector<uint8_t> iend;
  png::appendChunk(iend, "IEND", {});
  s.sink(iend);
  // Prove the header: what a reader of the file finds must be what was asked.
  const std::optional<PngHeader> h = readPngHeader(s.header);
  // The expected DPI is what a reader recovers from the rounded pixels per metre: 300 becomes
  // 11811, and 11811 * 0.0254 = 299.9994, which rounds to 300.
  const int32_t dpi = s.params.dpi > 0 ? static_cast<int32_t>(std::floor(pixelsPerMetre(s.params.dpi) * 0.0254 + 0.5)) : 0;
  if (!h || h->width != s.params.width || h->height != s.params.height || h->dpi != dpi) throw UserError(kMismatch);
}

void writePng(const PngParams& params, const PngBandSource& source, const ByteSink& sink) {
  PngWriter writer(params, sink);
  const int32_t perBand = pngRowsPerBand(params);
  for (int64_t first = 0; first < params.height; first += perBand) {
    // Checked before every band, including the first.
    if (source.cancelled && source.cancelled()) throw UserError("Exportação cancelada");
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(perBand, params.height - first));
    const PixelRows band = source.rows(first, n);
    // A band with more rows than asked is accepted; only the first `n` are pushed.
    if (band.rows < n) throw UserError(kShortBand);
    writer.pushRows({band.bytes, n, band.strideBytes});
    if (source.progress) source.progress(first + n, params.height);
  }
  writer.finish();
}

std::vector<uint8_t> encodePng(const PngParams& params, const PixelRows& image) {
  std::vector<uint8_t> out;
  PngWriter writer(params, appendTo(out));
  // Checked after the writer is built, so invalid parameters are reported first.
  if (image.rows != params.height) throw UserError(kShortBand);
  writer.pushRows(image);
  writer.finish();
  return out;
}

}  // namespace kp
