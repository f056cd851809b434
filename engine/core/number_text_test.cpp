#include "engine/core/number_text.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

struct BrCase {
  double value;
  int32_t minFraction, maxFraction;
  const char* text;
};

// Rounding works on the shortest decimal of the double, half away from zero, as the page does:
// 8.45 is stored just below 8.45 yet shows as "8,5".
TEST(NumberText, BrazilianFormat) {
  const BrCase cases[] = {
      {1000.0 / 300 * 2.54, 0, 1, "8,5"}, {1000, 0, 0, "1.000"}, {0.25, 0, 1, "0,3"},     {8.45, 0, 1, "8,5"},
      {1234567.891, 0, 2, "1.234.567,89"}, {0.999, 0, 2, "1"},   {0, 1, 1, "0,0"},        {12.5, 1, 1, "12,5"},
      {101.6, 0, 0, "102"},                {25, 0, 2, "25"},     {0.004, 0, 2, "0"},      {999.96, 0, 1, "1.000"},
      {-2.5, 0, 0, "-3"},                  {100, 0, 0, "100"},   {12345, 0, 0, "12.345"}, {0.05, 0, 2, "0,05"},
  };
  for (const BrCase& c : cases)
    EXPECT_EQ(formatBrNumber(c.value, c.minFraction, c.maxFraction), c.text) << c.value;
}

TEST(NumberText, PlainNumberIsShortestRoundTrip) {
  const std::pair<double, const char*> cases[] = {
      {0.3, "0.3"}, {0.6, "0.6"}, {25, "25"}, {0.0125, "0.0125"}, {2.54 / 3, "0.8466666666666667"},
      {1e6, "1000000"}, {-0.5, "-0.5"}, {0, "0"}, {1.0 / 3, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatPlainNumber(value), text);
}

}  // namespace
}  // namespace kp
