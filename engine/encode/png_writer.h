// Streaming PNG writer for print files: 8-bit RGBA, 8-bit greyscale and 1-bit greyscale, pushed
// band by band so a sheet several metres long never exists as one bitmap. Memory is fixed by the
// width (two rows plus the compressor's window and block buffers), whatever the height.
// Output goes to a `ByteSink` as it is produced: signature, IHDR, pHYs (when dpi > 0), sRGB, IDAT chunks
// of at least 1 MiB (the last one shorter), IEND. On `finish` the writer re-reads the header it
// wrote and fails when width, height or DPI differ from what was asked.
// Rows are filtered with Sub, Up or Paeth, chosen per row (png_filter.h), then go through our own
// deflate (deflate.h). Measured here: about 700 MP/s natively on flat RGBA art and 500 MP/s on a
// halftone dot field, 20x and 14x libpng + zlib level 6 at 1.08x and 1.11x its size; the wasm
// build within 1.6x of native (bench/encode_bench).
// On any failure (thrown `UserError`) the bytes already given to the sink are not a PNG: the caller
// drops them (a file being written is deleted), so a failed export never leaves a file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/encode/byte_sink.h"

namespace kp {

enum class PngColor : uint8_t {
  rgba,     // colour type 6, 8 bits; the source gives 4 bytes per pixel (R, G, B, A, not premultiplied)
  gray,     // colour type 0, 8 bits; the source gives 1 byte per pixel
  bilevel,  // colour type 0, 1 bit; the source gives 1 byte per pixel, white when it is >= 128
};

struct PngParams {
  int64_t width = 0, height = 0;  // 1 .. 2^31 - 1
  PngColor color = PngColor::rgba;
  double dpi = 0;                 // 0: no pHYs; else recorded as round(dpi / 0.0254) pixels per metre
  int32_t rowsPerBand = 0;        // for `writePng`: 0 = as many rows as fit in 8,000,000 source bytes
  bool operator==(const PngParams&) const = default;
};

// A borrowed band of source rows, top to bottom.
struct PixelRows {
  std::span<const uint8_t> bytes;
  int32_t rows = 0;
  int64_t strideBytes = 0;  // bytes from one row to the next, at least width * source bytes per pixel
};

[[nodiscard]] int32_t pngSourceBytesPerPixel(PngColor color);
// Rows per band `writePng` asks for: `rowsPerBand` when set, else 8,000,000 source bytes' worth,
// at least 1 and at most the height.
[[nodiscard]] int32_t pngRowsPerBand(const PngParams& params);

// Push interface: construct (validates and writes the header), push every row in order, finish.
// A row of more than 1 GiB of source bytes throws std::bad_alloc (memory, not the format, is the limit).
// Destroying an unfinished writer simply abandons the stream.
class PngWriter {
 public:
  PngWriter(const PngParams& params, ByteSink sink);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Any number of rows at a time; together no more than the height.
  void pushRows(const PixelRows& band);
  // Requires every row pushed; writes the last IDAT and IEND and checks the header.
  void finish();
  [[nodiscard]] int64_t rowsWritten() const;
  [[nodiscard]] const PngParams& params() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Pull interface: asks `source` for bands of `pngRowsPerBand(params)` rows (the last one may be
// shorter), checking `cancelled` before each ("Exportação cancelada") and reporting `progress`
// after each. A band with fewer rows or bytes than asked fails ("faixa com menos pixels que o
// esperado"). The source's rows must stay valid until it is called again.
struct PngBandSource {
  std::function<PixelRows(int64_t firstRow, int32_t rowCount)> rows;
  std::function<bool()> cancelled;                                   // optional
  std::function<void(int64_t rowsDone, int64_t totalRows)> progress;  // optional
};
void writePng(const PngParams& params, const PngBandSource& source, const ByteSink& sink);

// A whole image already in memory (`image.rows` must equal the height) to PNG bytes.
[[nodiscard]] std::vector<uint8_t> encodePng(const PngParams& params, const PixelRows& image);

}  // namespace kp
