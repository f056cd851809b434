/*
 * Wraps a PngWriter whose sink appends to `out_`, painting one band at a time into the reused
 * `band_` buffer and pushing it to the writer. `next` keeps painting until `out_` holds enough
 * bytes, then hands `out_` out as the piece; the following call clears it. drainPng calls `next`
 * until it returns an empty piece.
 */
#include "engine/encode/png_stream.h"

#include <algorithm>

#include "engine/core/error.h"

namespace kp {

PngStream::PngStream(const PngParams& params, int32_t bandRows, PaintRows paint)
    : writer_(params, appendTo(out_)),
      bandRows_(static_cast<int32_t>(std::clamp<int64_t>(bandRows, 1, params.height))),
      paint_(std::move(paint)),
      band_(static_cast<size_t>(params.width * pngSourceBytesPerPixel(params.color) * bandRows_)) {}

void PngStream::paintBand() {
  // The band starts at the rows already pushed, so bands follow one another top to bottom with no
  // separate counter.
  const int64_t first = writer_.rowsWritten();
  const PngParams& p = writer_.params();
  const int32_t rows = static_cast<int32_t>(std::min<int64_t>(bandRows_, p.height - first));
  const int64_t stride = p.width * pngSourceBytesPerPixel(p.color);
  const std::span<uint8_t> band(band_.data(), static_cast<size_t>(stride * rows));
  std::fill(band.begin(), band.end(), uint8_t{0});
  paint_(band, rows, first);
  if (p.color == PngColor::rgba)
    for (size_t i = 3; i < band.size() && !transparent_; i += 4) transparent_ = band[i] != 255;
  writer_.pushRows({band, rows, stride});
}

std::span<const uint8_t> PngStream::next(size_t minBytes) {
  // The previous piece has been used (the first call keeps the header): its capacity serves this one.
  if (handed_) out_.clear();
  handed_ = true;
  if (handedLast_) return {};
  // Taking at least 1 means even minBytes 0 produces output until the file is finished.
  while (!finished_ && out_.size() < std::max<size_t>(minBytes, 1)) {
    if (writer_.rowsWritten() < writer_.params().height) paintBand();
    else {
      writer_.finish();
      finished_ = true;
    }
  }
  // A piece is the last one when it ends with IEND; the next call returns empty.
  handedLast_ = finished_;
  return out_;
}

void drainPng(PngStream& stream, const ByteSink& sink) {
  // Pieces of at least 4 MiB, apart from the last.
  constexpr size_t kPiece = size_t{4} << 20;
  for (std::span<const uint8_t> piece = stream.next(kPiece); !piece.empty(); piece = stream.next(kPiece)) sink(piece);
}

}  // namespace kp
