// The DTF calibration file: black ink in blocks whose alpha the printer's RIP must honour (a solid
// panel, dots with fully transparent gaps, strips of 25 to 100 % alpha, a panel with a hole),
// 1200 × 800 px, saved as PNG at 300 DPI (4 × 2.67 in). Printed and compared with what came out.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

inline constexpr std::string_view kDtfTestFileName = "kolmipro-teste-dtf-alfa.png";
inline constexpr int32_t kDtfTestWidth = 1200, kDtfTestHeight = 800, kDtfTestDpi = 300;

[[nodiscard]] Raster dtfTestRaster();
[[nodiscard]] std::vector<uint8_t> dtfTestPng();  // with its 300 DPI resolution chunk

}  // namespace kp
