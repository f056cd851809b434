// Numbers as text, the same on every build. The interface formats numbers with the browser's
// Brazilian rules (shortest decimal of the double, then rounded half away from zero); these
// functions reproduce that without std::to_chars (missing for floating point in the wasm
// toolchain), so texts written here match texts written by the page digit for digit.
// Only finite values are supported; callers never pass NaN or infinities.
#pragma once
#include <cstdint>
#include <string>

namespace kp {

// "1.234,5": thousands grouped with ".", decimal comma, between minFraction and maxFraction
// decimals (trailing zeros dropped down to minFraction). maxFraction at most 6.
[[nodiscard]] std::string formatBrNumber(double value, int32_t minFraction, int32_t maxFraction);

// The shortest text that reads back as `value`, positional with a decimal point and no grouping
// ("0.3", "25", "0.0125"): the way the page writes a plain number, and the form JSON numbers take.
[[nodiscard]] std::string formatPlainNumber(double value);

}  // namespace kp
