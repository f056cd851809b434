// Numbers in SVG text, read and written the same way natively and in wasm. Writing never goes
// through the C library's float formatting (which Emscripten's libc++ lacks for std::to_chars):
// a value is rounded to a fixed number of decimals, halves upwards, and printed from an integer.
// Reading follows the SVG number grammar, so "1-2" is two numbers and ".5.5" is ".5" then ".5".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kp {

struct NumberFormat {
  int32_t decimals = 2;          // 0..6
  bool dropLeadingZero = false;  // ".5" instead of "0.5"
};

// Rounds `value` to the format's decimals (halves upwards) and appends it in its shortest form
// without trailing zeros; minus zero is written "0". Non-finite values are written "0".
void appendNumber(std::string& out, double value, NumberFormat format);
[[nodiscard]] std::string formatNumber(double value, NumberFormat format);

// Rounds to `decimals` places, halves upwards (the value written by appendNumber).
[[nodiscard]] double roundTo(double value, int32_t decimals);

// Reads one number at text[pos] by the SVG grammar: sign? (digits ("." digits?)? | "." digits)
// (("e"|"E") sign? digits)?. On success moves pos past it and returns true; a text that is not a
// number there, or whose value is not finite, leaves pos alone and returns false.
[[nodiscard]] bool scanNumber(std::string_view text, size_t& pos, double& value);

// The whole text (after trimming white space) is one finite number.
[[nodiscard]] bool parseWholeNumber(std::string_view text, double& value);

[[nodiscard]] inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
[[nodiscard]] std::string_view trimSpace(std::string_view text);

}  // namespace kp
