// The machine's memory for the `system_memory` command, in MiB (bytes >> 20, rounded down).
// Total is MemTotal; available is MemAvailable. Under strict overcommit (vm.overcommit_memory = 2)
// an allocation also needs commit room, so available is at most CommitLimit − Committed_AS; in the
// other modes the kernel grants beyond the commit limit and that figure means nothing. Inside a
// cgroup v2 with a memory limit, every level's (memory.max, memory.max − memory.current) bounds
// total and available too. Reading the files and parsing them are apart, so fixtures test the parse.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

struct MemoryStatus {
  uint64_t totalMb = 0;
  uint64_t availMb = 0;
  bool operator==(const MemoryStatus&) const = default;
};

struct CgroupMemoryFiles {
  std::string max;      // memory.max: "max" or bytes
  std::string current;  // memory.current: bytes
};

struct MemorySources {
  std::string meminfo;                      // /proc/meminfo
  std::string overcommitMode;               // /proc/sys/vm/overcommit_memory ("" when unreadable)
  std::vector<CgroupMemoryFiles> cgroups;   // this process's cgroup and its ancestors
};

/** Null when MemTotal or MemAvailable is missing. */
[[nodiscard]] std::optional<MemoryStatus> memoryFromSources(const MemorySources& sources);

/** Reads the files of this machine and process (an empty text for each file that cannot be read). */
[[nodiscard]] MemorySources readMemorySources();

}  // namespace kp
