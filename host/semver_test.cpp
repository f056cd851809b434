/*
 * Checks that parseSemVer accepts a chain of versions whose precedence rises step by step, that
 * compareSemVer orders each neighbouring pair both ways, and that strings breaking the strict
 * format are refused.
 */
#include "host/semver.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

TEST(SemVer, OrdersByPrecedence) {
  // Each version is newer than the one before it.
  const char* ordered[] = {"0.1.3",        "0.1.4-alpha",   "0.1.4-alpha.1", "0.1.4-alpha.beta", "0.1.4-beta",
                           "0.1.4-beta.2", "0.1.4-beta.11", "0.1.4-rc.1",    "0.1.4",            "0.1.10",
                           "0.2.0",        "1.0.0",         "10.0.0"};
  // Each adjacent pair is compared in both orders; "0.1.4-beta.2" before "0.1.4-beta.11" proves
  // numeric fields compare as numbers, not text.
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    const auto a = parseSemVer(ordered[i]), b = parseSemVer(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compareSemVer(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compareSemVer(*b, *a), 0);
  }
  // Build metadata after "+" must leave precedence unchanged.
  EXPECT_EQ(compareSemVer(*parseSemVer("0.1.4+build.7"), *parseSemVer("0.1.4")), 0);
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  // Covers missing or extra fields, a prefix, leading zeros, empty pre-release fields, non-ASCII
  // text and surrounding space.
  for (const char* bad : {"", "1", "1.2", "v1.2.3", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                          "1.2.x", "1.2.3+", "1.2.3-é", " 1.2.3"})
    EXPECT_FALSE(parseSemVer(bad)) << bad;
}

}  // namespace
}  // namespace kp
