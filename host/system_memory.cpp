/*
 * Turns the texts of /proc/meminfo, the overcommit setting and the cgroup v2 memory files into
 * total and available MiB, and gathers those texts from the running system. readMemorySources only
 * reads files, leaving every parse to memoryFromSources, which starts from MemTotal and
 * MemAvailable and narrows both by each limit that applies.
 */
#include "host/system_memory.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kp {
namespace {

std::optional<uint64_t> parseUnsigned(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  // Trims leading spaces or tabs and trailing spaces or newlines first; at most 19 digits keeps v
  // * 10 + digit within uint64_t, and text such as "max" gives null.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

// A "Name:   123 kB" line of /proc/meminfo, in bytes.
std::optional<uint64_t> meminfoBytes(std::string_view text, std::string_view name) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // The colon must follow the name directly, so a name that is only a prefix of a longer field
    // name does not match; the first matching line wins.
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    const bool kb = line.ends_with(" kB");
    if (kb) line.remove_suffix(3);
    auto v = parseUnsigned(line);
    // kB becomes bytes by a shift of 10, saturating at UINT64_MAX instead of wrapping.
    if (v && kb) *v = *v > (UINT64_MAX >> 10) ? UINT64_MAX : *v << 10;
    return v;
  }
  return std::nullopt;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::optional<MemoryStatus> memoryFromSources(const MemorySources& src) {
  const auto total = meminfoBytes(src.meminfo, "MemTotal");
  const auto available = meminfoBytes(src.meminfo, "MemAvailable");
  if (!total || !available) return std::nullopt;
  uint64_t totalBytes = *total;
  // Available never exceeds total, even if the file says otherwise.
  uint64_t availBytes = std::min(*available, *total);
  // Only mode 2 counts; an unreadable file gives "", which parses to null and so is never 2.
  if (parseUnsigned(src.overcommitMode) == 2) {
    const auto limit = meminfoBytes(src.meminfo, "CommitLimit");
    const auto committed = meminfoBytes(src.meminfo, "Committed_AS");
    // Commit room is CommitLimit minus Committed_AS, or 0 once commitments pass the limit.
    if (limit && committed) availBytes = std::min(availBytes, *limit > *committed ? *limit - *committed : 0);
  }
  for (const auto& level : src.cgroups) {
    const auto max = parseUnsigned(level.max);  // "max" (no limit) does not parse
    if (!max) continue;
    // A missing or unparsable memory.current counts as nothing used.
    const uint64_t current = parseUnsigned(level.current).value_or(0);
    totalBytes = std::min(totalBytes, *max);
    availBytes = std::min(availBytes, *max > current ? *max - current : 0);
  }
  // Shifting by 20 rounds down: 2047 kB is 2096128 bytes, which gives 1 MiB.
  return MemoryStatus{totalBytes >> 20, availBytes >> 20};
}

MemorySources readMemorySources() {
  MemorySources src{readFile("/proc/meminfo"), readFile("/proc/sys/vm/overcommit_memory"), {}};
  // cgroup v2: the line "0::/path" of /proc/self/cgroup names this process's group.
  std::istringstream groups(readFile("/proc/self/cgroup"));
  for (std::string line; std::getline(groups, line);) {
    if (!line.starts_with("0::/")) continue;
    // Keeps the leading "/", so "0::/a/b" gives "/a/b".
    std::string path = line.substr(3);
    // Walks up one level per pass, "/a/b" then "/a" then "/", reading each level's files and
    // stopping after the root; a path containing ".." is not followed.
    while (path.find("..") == std::string::npos) {
      const std::string dir = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
      src.cgroups.push_back({readFile(dir + "/memory.max"), readFile(dir + "/memory.current")});
      if (path == "/") break;
      // For "/a" rfind gives 0, and the max with 1 keeps "/" rather than an empty string.
      path = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    }
  }
  return src;
}

}  // namespace kp
