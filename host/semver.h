// Semantic versions as the update manifest writes them ("0.1.5", "0.2.0-beta.1+build7"), ordered by
// the usual precedence: numbers first, a pre-release sorts before its release ("0.1.4-beta" <
// "0.1.4"), pre-release fields compare numerically when both are numbers, else as text, numbers
// before text; build metadata is ignored.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> preRelease;  // dot-separated fields; empty for a release
};

/** Null unless `text` is a strict semantic version (no "v" prefix, no leading zeros in numbers). */
[[nodiscard]] std::optional<SemVer> parseSemVer(std::string_view text);

/** Negative, zero or positive as `a` precedes, equals or follows `b`. */
[[nodiscard]] int compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace kp
