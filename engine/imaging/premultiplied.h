// Premultiplied RGBA rows, the working form of the reduction: colour c·a and alpha a·255 (both
// 0..65025), so averaging is exact and a transparent pixel adds no colour. Sources are read top to
// bottom one row at a time, so a chain of halvings and a final resample streams through row buffers:
// a 6000 × 4000 photo is reduced without ever holding its 48 MB half-size intermediate.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

// A source of premultiplied rows. `loadRow` is called with strictly increasing y.
class PremultipliedRows {
 public:
  PremultipliedRows(int32_t w, int32_t h) : width(w), height(h) {}
  virtual ~PremultipliedRows() = default;
  virtual void loadRow(int32_t y, uint32_t* out) = 0;  // width × 4 values
  const int32_t width, height;
};

// The rows of an 8-bit unpremultiplied raster, premultiplied.
class RasterRows final : public PremultipliedRows {
 public:
  explicit RasterRows(RasterView src) : PremultipliedRows(src.width, src.height), src_(src) {}
  void loadRow(int32_t y, uint32_t* out) override;

 private:
  RasterView src_;
};

struct PremultipliedImage {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> samples;  // width × height × 4
};

class ImageRows final : public PremultipliedRows {
 public:
  explicit ImageRows(const PremultipliedImage& image) : PremultipliedRows(image.width, image.height), image_(image) {}
  void loadRow(int32_t y, uint32_t* out) override;

 private:
  const PremultipliedImage& image_;
};

// Area-average resample of `src` to a size no larger in either direction: every output pixel is the
// exact coverage-weighted mean of the source pixels under it, rounded once.
class AreaResampledRows final : public PremultipliedRows {
 public:
  AreaResampledRows(PremultipliedRows& src, int32_t dstWidth, int32_t dstHeight);
  void loadRow(int32_t y, uint32_t* out) override;

  // Per output index along one axis: the first source index and the integer overlaps (weights).
  struct Axis {
    std::vector<int32_t> first, offset;  // offset has one more entry: the end of the last weights
    std::vector<uint32_t> weight;
  };

 private:
  PremultipliedRows& src_;
  Axis ax_, ay_;
  uint64_t den_;
  std::vector<uint32_t> line_;
  std::vector<uint64_t> sums_, acc_;
  int32_t summedY_ = -1;  // consecutive output rows share at most one source row: its sums are kept
};

[[nodiscard]] PremultipliedImage collectRows(PremultipliedRows& rows);

// Back to 8-bit unpremultiplied RGBA: a = round(A ÷ 255), c = round(255 · C ÷ A); 0 where A = 0.
[[nodiscard]] Raster unpremultiplyRows(PremultipliedRows& rows);

}  // namespace kp
