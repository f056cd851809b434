// A PNG made band by band and handed out a piece at a time, for a caller that must wait between
// pieces (a worker sending each one to the file being written and waiting for its answer). Each
// `next` paints and encodes bands until at least `minBytes` of the file are ready, or the image
// ends; only one band of pixels and one piece of the file are held, whatever the image's height.
// Bands are `bandRows` rows (the last one may be shorter), zeroed before they are painted.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/encode/png_writer.h"

namespace kp {

// Paints `rows` rows of the image starting at row `firstRow` into `band` (packed rows of the
// width's source bytes, all zero on entry).
using PaintRows = std::function<void(std::span<uint8_t> band, int32_t rows, int64_t firstRow)>;

class PngStream {
 public:
  PngStream(const PngParams& params, int32_t bandRows, PaintRows paint);

  // The next piece of the file (valid until the next call): at least `minBytes` unless it is the
  // file's last; empty once the file is complete.
  [[nodiscard]] std::span<const uint8_t> next(size_t minBytes);
  // The last piece has been handed out.
  [[nodiscard]] bool done() const { return handedLast_; }
  [[nodiscard]] int64_t rowsDone() const { return writer_.rowsWritten(); }
  [[nodiscard]] const PngParams& params() const { return writer_.params(); }
  // Whether any painted pixel so far has an alpha below 255 (RGBA images only).
  [[nodiscard]] bool transparent() const { return transparent_; }

 private:
  void paintBand();
  std::vector<uint8_t> out_;  // declared before the writer, whose sink appends to it
  PngWriter writer_;
  int32_t bandRows_;
  PaintRows paint_;
  std::vector<uint8_t> band_;
  bool finished_ = false, handed_ = false, handedLast_ = false, transparent_ = false;
};

// Every piece of `stream` in order to `sink`.
void drainPng(PngStream& stream, const ByteSink& sink);

}  // namespace kp
