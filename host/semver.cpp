/*
 * Parses and orders Semantic Versioning strings. parseSemVer first drops build metadata after the
 * first "+", then takes the pre-release fields after the first "-", and requires exactly three
 * numeric core fields without leading zeros. compareSemVer orders the cores numerically, ranks a
 * release above its pre-releases, then compares pre-release fields one by one.
 */
#include "host/semver.h"

#include <algorithm>
#include <cctype>

namespace kp {
namespace {

bool isNumber(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<uint64_t> parseNumber(std::string_view s) {
  // At most 18 digits keeps the value below 10^18, so the loop below cannot overflow uint64_t;
  // "01" is refused, "0" is not.
  if (!isNumber(s) || (s.size() > 1 && s[0] == '0') || s.size() > 18) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
  return v;
}

// Keeps empty fields: "1..2" gives "1", "" and "2", and the empty one is then rejected by
// isIdentifier or parseNumber.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t next = s.find(sep, at);
    parts.push_back(s.substr(at, next - at));
    if (next == std::string_view::npos) return parts;
    at = next + 1;
  }
}

bool isIdentifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  // Searching for "+" first lets build metadata contain "-": "1.0.0-rc.1+b-5" drops "b-5" and
  // keeps ["rc", "1"] as pre-release.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (auto f : split(text.substr(plus + 1), '.'))
      if (!isIdentifier(f)) return std::nullopt;
    text = text.substr(0, plus);
  }
  SemVer v;
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    for (auto f : split(text.substr(dash + 1), '.')) {
      if (!isIdentifier(f) || (isNumber(f) && f.size() > 1 && f[0] == '0')) return std::nullopt;
      v.preRelease.emplace_back(f);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = parseNumber(core[0]), minor = parseNumber(core[1]), patch = parseNumber(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compareSemVer(const SemVer& a, const SemVer& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // A release ranks above its pre-releases: 1.0.0-alpha < 1.0.0.
  if (a.preRelease.empty() || b.preRelease.empty())
    return a.preRelease.empty() == b.preRelease.empty() ? 0 : a.preRelease.empty() ? 1 : -1;
  for (size_t i = 0; i < std::min(a.preRelease.size(), b.preRelease.size()); ++i) {
    const std::string& x = a.preRelease[i];
    const std::string& y = b.preRelease[i];
    const bool xn = isNumber(x), yn = isNumber(y);
    if (xn && yn) {
      // Numeric fields carry no leading zeros, so the longer one is larger: "9" < "10".
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      // A numeric field ranks below any alphanumeric one.
      return xn ? -1 : 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // When all shared fields are equal the longer list is larger: alpha < alpha.1.
  if (a.preRelease.size() == b.preRelease.size()) return 0;
  return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
}

}  // namespace kp
