/*
 * Feeds fixed meminfo, overcommit and cgroup texts to memoryFromSources and checks the MiB it
 * reports, covering each overcommit mode, cgroup limits, rounding and missing figures, then runs
 * once against the real machine.
 */
#include "host/system_memory.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

// A /proc/meminfo excerpt with the figures in GiB.
std::string meminfo(uint64_t totalGiB, uint64_t availGiB, uint64_t commitLimitGiB, uint64_t committedGiB) {
  // Shifting GiB by 20 gives kB; 16 GiB becomes 16777216 kB, which the parser turns into 16384
  // MiB.
  auto kb = [](uint64_t gib) { return std::to_string(gib << 20) + " kB\n"; };
  return "MemTotal:       " + kb(totalGiB) + "MemFree:        " + kb(1) + "MemAvailable:   " + kb(availGiB) +
         "Buffers:          1024 kB\nCommitLimit:    " + kb(commitLimitGiB) + "Committed_AS:   " + kb(committedGiB);
}

TEST(SystemMemory, FixturesGiveTheExpectedMebibytes) {
  struct Case {
    const char* name;
    MemorySources sources;
    MemoryStatus expected;
  };
  // In the strict case, 8 GiB limit minus 5 GiB committed leaves 3072 MiB, below the 5120 MiB
  // available; in the two-level case "max" is skipped and the second level leaves one byte, which
  // rounds to 0.
  const Case cases[] = {
      {"heuristic overcommit ignores the commit limit", {meminfo(16, 5, 8, 5), "0\n", {}}, {16384, 5120}},
      {"strict overcommit: 3 GiB of commit room left", {meminfo(16, 5, 8, 5), "2\n", {}}, {16384, 3072}},
      {"strict overcommit, commit exhausted", {meminfo(16, 5, 8, 9), "2", {}}, {16384, 0}},
      {"always overcommit", {meminfo(16, 5, 1, 9), "1", {}}, {16384, 5120}},
      {"cgroup limit of 4 GiB with 1 GiB used", {meminfo(16, 5, 8, 5), "0", {{"4294967296\n", "1073741824\n"}}}, {4096, 3072}},
      {"unlimited cgroup", {meminfo(16, 5, 8, 5), "0", {{"max\n", "1073741824\n"}}}, {16384, 5120}},
      {"the tighter of two levels", {meminfo(16, 5, 8, 5), "0", {{"max", "5"}, {"2147483648", "2147483647"}}}, {2048, 0}},
  };
  for (const auto& c : cases) {
    const auto status = memoryFromSources(c.sources);
    ASSERT_TRUE(status) << c.name;
    EXPECT_EQ(*status, c.expected) << c.name;
  }
}

TEST(SystemMemory, RoundsDownAndNeedsBothFigures) {
  // 2047 kB and 1025 kB both shift down to 1 MiB, and an empty overcommit text is treated as
  // non-strict.
  EXPECT_EQ(memoryFromSources({"MemTotal: 2047 kB\nMemAvailable: 1025 kB\n", "", {}}), (MemoryStatus{1, 1}));
  EXPECT_FALSE(memoryFromSources({"MemTotal: 2048 kB\n", "0", {}}));
  EXPECT_FALSE(memoryFromSources({"", "0", {}}));
  // A figure that does not parse counts as missing.
  EXPECT_FALSE(memoryFromSources({"MemTotal: lots kB\nMemAvailable: 1 kB\n", "0", {}}));
}

// Only bounds are checked, since the figures depend on the machine running the test.
TEST(SystemMemory, ThisMachineAnswers) {
  const auto status = memoryFromSources(readMemorySources());
  ASSERT_TRUE(status);
  EXPECT_GT(status->totalMb, 0u);
  EXPECT_LE(status->availMb, status->totalMb);
}


}  // namespace
}  // namespace kp
