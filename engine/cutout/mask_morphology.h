// Octagonal erosion and dilation of 8-bit masks (grey min/max filters; binary masks are 0/255),
// edge pixels repeated. Radius r ≤ 3: r passes of a 3 × 3 neighbourhood alternating the full square
// (first pass) and the four-neighbour cross. r > 3: four running min/max passes (van Herk/Gil-Werman,
// three comparisons per pixel whatever r): horizontal and vertical with half-length r − 2h and both
// diagonals with half-length h, h = round(0.293 r).
#pragma once
#include <cstdint>
#include <vector>

namespace kp {

// `mask` is w × h, changed in place; radius ≤ 0 does nothing.
void erodeInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius);
void dilateInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t radius);

}  // namespace kp
