// PNG row filters (internal to the PNG writer). Each row gets Sub or Up, whichever output has the
// smaller sum of absolute values (as signed bytes), the usual predictor of deflate size; both come
// from one pass. Paeth competes only on rows of continuous tone (photographs, gradients): on dot
// screens its smaller sums compress worse. A row equal to the one above is Up at once (all zeros),
// the common case in flat art.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kp {

class RowFilter {
 public:
  // `bytesPerPixel` is the filter unit: 4 for RGBA, 1 for grey and for 1-bit rows.
  RowFilter(int64_t rowBytes, int32_t bytesPerPixel);
  // The filter type byte followed by the filtered row, for `row` under `above` (zeros for the first row).
  [[nodiscard]] std::span<const uint8_t> filter(std::span<const uint8_t> row, std::span<const uint8_t> above);

 private:
  int64_t rowBytes_;
  int32_t bpp_;
  std::array<std::vector<uint8_t>, 3> out_;  // Sub, Up, Paeth, each with its type byte first
  std::vector<uint8_t> zeroUp_;               // Up of a row equal to the one above
};

}  // namespace kp
