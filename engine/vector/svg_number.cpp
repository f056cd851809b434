/*
 * Reads and writes SVG numbers. appendNumber scales a value by a power of ten, rounds halves
 * upward to an integer and prints the whole and fraction parts with std::to_string. roundTo
 * returns that same rounded value as a double. scanNumber checks the SVG grammar itself and passes
 * only the accepted span to strtod; parseWholeNumber and trimSpace build on it.
 */
#include "engine/vector/svg_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kp {
namespace {

// Indexed by a decimals count, so decimals must stay within 0..6.
constexpr double kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double roundTo(double value, int32_t decimals) {
  const double scale = kPow10[decimals];
  // Halves go toward +infinity: 1.25 at one decimal gives floor(12.5+0.5)/10 = 1.3, and -1.25
  // gives floor(-12.0)/10 = -1.2.
  const double r = std::floor(value * scale + 0.5) / scale;
  return r == 0 ? 0.0 : r;
}

void appendNumber(std::string& out, double value, NumberFormat format) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  const double scaled = std::floor(value * kPow10[format.decimals] + 0.5);
  // 9.0e15 is below 2^53, so every value under it converts to int64 exactly.
  if (std::fabs(scaled) >= 9.0e15) {
    // Beyond exact integers: the digits of the integer part are all that is meaningful.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    out += buffer;
    return;
  }
  int64_t n = static_cast<int64_t>(scaled);
  if (n == 0) {
    out += '0';
    return;
  }
  if (n < 0) {
    out += '-';
    n = -n;
  }
  const auto unit = static_cast<int64_t>(kPow10[format.decimals]);
  const int64_t whole = n / unit;
  int64_t fraction = n % unit;
  // The whole part is left out only when it is 0, dropLeadingZero is set and a fraction follows.
  // At 2 decimals, 0.5 gives n=50, whole 0 and fraction 50, written ".5", or "0.5" without the
  // flag.
  if (whole != 0 || !format.dropLeadingZero || fraction == 0) out += std::to_string(whole);
  if (fraction == 0) return;
  int32_t digits = format.decimals;
  // Trailing zeros are stripped: 1.5 at 3 decimals gives fraction 500, which becomes 5 with one
  // digit.
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  std::string text = std::to_string(fraction);
  out += '.';
  // Leading zeros of the fraction are restored: 0.05 at 2 decimals gives fraction 5 and digits 2,
  // so one '0' is padded to give "0.05".
  out.append(static_cast<size_t>(digits) - text.size(), '0');
  out += text;
}

std::string formatNumber(double value, NumberFormat format) {
  std::string out;
  appendNumber(out, value, format);
  return out;
}

bool scanNumber(std::string_view text, size_t& pos, double& value) {
  size_t i = pos;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.' && i + 1 < n && isDigit(text[i + 1])) {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  } else if (i < n && text[i] == '.' && digits > 0) {
    ++i;  // "5." is a number
  }
  if (digits == 0) return false;
  // An exponent is consumed only when digits follow it, so "2e" reads as 2 and leaves the 'e' in
  // place.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && isDigit(text[j])) {
      while (j < n && isDigit(text[j])) ++j;
      i = j;
    }
  }
  // strtod needs a terminated buffer; numbers are short, the rare long one goes to the heap.
  const std::string token(text.substr(pos, i - pos));
  const double v = std::strtod(token.c_str(), nullptr);
  // "1e999" overflows to infinity and is refused with pos unchanged.
  if (!std::isfinite(v)) return false;
  value = v;
  pos = i;
  return true;
}

std::string_view trimSpace(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && isSpace(text[a])) ++a;
  while (b > a && isSpace(text[b - 1])) --b;
  return text.substr(a, b - a);
}

bool parseWholeNumber(std::string_view text, double& value) {
  text = trimSpace(text);
  size_t pos = 0;
  // Trailing text makes the whole value fail, so "1 2" is not a number.
  return scanNumber(text, pos, value) && pos == text.size();
}

}  // namespace kp
