#include "engine/core/number_text.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kp {
namespace {

// A non-negative decimal: digits times 10^(-fraction), with at least one digit before the point.
struct Decimal {
  std::string digits;
  int32_t fraction = 0;  // how many of `digits` stand after the decimal point
};

// The shortest decimal that reads back as |value|: the first precision whose correctly rounded
// scientific form round-trips through strtod (both C libraries round these exactly).
Decimal shortestDecimal(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return {"0", 0};
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    if (std::strtod(text, nullptr) == magnitude || precision == 17) break;
  }
  // text is "d.ddde±XX"
  std::string mantissa;
  const char* c = text;
  for (; *c != 'e'; ++c)
    if (*c != '.') mantissa.push_back(*c);
  const int32_t exponent = std::atoi(c + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  // value = 0.mantissa × 10^(exponent + 1)
  const int32_t fraction = static_cast<int32_t>(mantissa.size()) - 1 - exponent;
  if (fraction < 0) return {mantissa + std::string(static_cast<size_t>(-fraction), '0'), 0};
  if (static_cast<int32_t>(mantissa.size()) <= fraction)
    mantissa.insert(0, static_cast<size_t>(fraction) - mantissa.size() + 1, '0');
  return {mantissa, fraction};
}

// Rounds to at most `maxFraction` decimals, half away from zero, on the decimal digits.
Decimal roundDecimal(Decimal d, int32_t maxFraction) {
  if (d.fraction <= maxFraction) return d;
  const size_t keep = d.digits.size() - static_cast<size_t>(d.fraction - maxFraction);
  const bool up = d.digits[keep] >= '5';
  d.digits.erase(keep);
  d.fraction = maxFraction;
  if (up) {
    size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0)
      d.digits.insert(0, 1, '1');
    else
      ++d.digits[i - 1];
  }
  return d;
}

std::string layOut(Decimal d, int32_t minFraction, char point, const char* group) {
  while (d.fraction > minFraction && d.digits.back() == '0') {
    d.digits.pop_back();
    --d.fraction;
  }
  while (d.fraction < minFraction) {
    d.digits.push_back('0');
    ++d.fraction;
  }
  const size_t intLength = d.digits.size() - static_cast<size_t>(d.fraction);
  std::string out;
  for (size_t i = 0; i < intLength; ++i) {
    if (i > 0 && (intLength - i) % 3 == 0) out += group;
    out.push_back(d.digits[i]);
  }
  if (d.fraction > 0) {
    out.push_back(point);
    out.append(d.digits, intLength);
  }
  return out;
}

bool isZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

}  // namespace

std::string formatBrNumber(double value, int32_t minFraction, int32_t maxFraction) {
  assert(std::isfinite(value) && 0 <= minFraction && minFraction <= maxFraction && maxFraction <= 6);
  const Decimal d = roundDecimal(shortestDecimal(value), maxFraction);
  const std::string body = layOut(d, minFraction, ',', ".");
  return value < 0 && !isZero(d) ? "-" + body : body;
}

std::string formatPlainNumber(double value) {
  assert(std::isfinite(value));
  const Decimal d = shortestDecimal(value);
  const std::string body = layOut(d, 0, '.', "");
  return value < 0 ? "-" + body : body;
}

}  // namespace kp
