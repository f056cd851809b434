/*
 * Cleans a suggested file name one UTF-8 sequence at a time, then trims it and cuts it to size.
 * utf8Length both checks and measures each sequence, and cutUtf8 uses it to stop only on sequence
 * boundaries.
 */
#include "host/file_name.h"

namespace kp {
namespace {

constexpr size_t kMaxNameBytes = 200;

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: below 0x80 gives 1, 110xxxxx gives 2, 1110xxxx gives 3,
  // 11110xxx gives 4, and anything else gives 0.
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return n;
}

std::string cutUtf8(std::string_view s, size_t maxBytes) {
  size_t end = 0;
  while (end < s.size()) {
    const size_t n = utf8Length(s, end);
    // A sequence that would end past maxBytes is left out whole rather than split.
    if (end + n > maxBytes) break;
    end += n;
  }
  return std::string(s.substr(0, end));
}

}  // namespace

std::string sanitizeFileName(std::string_view suggested) {
  std::string clean;
  for (size_t i = 0; i < suggested.size();) {
    const size_t n = utf8Length(suggested, i);
    if (n == 0) {  // invalid byte: dropped
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(suggested[i]);
    if (n == 1 && (c == '/' || c == '\\')) clean.push_back('_');
    else if (n == 1 && (c < 0x20 || c == 0x7f)) {}
    else if (n == 2 && c == 0xc2 && static_cast<unsigned char>(suggested[i + 1]) < 0xa0) {}  // C1 controls
    else clean.append(suggested.substr(i, n));
    i += n;
  }
  // Leading spaces and dots go, so ".." and "" both end up as "arquivo".
  const size_t first = clean.find_first_not_of(" .");
  if (first == std::string::npos) return "arquivo";
  clean.erase(0, first);
  clean.erase(clean.find_last_not_of(' ') + 1);
  if (clean.size() > kMaxNameBytes) {
    const size_t dot = clean.rfind('.');
    // The extension is kept only when it is at most 16 bytes including the dot, e.g. 300 bytes
    // plus ".png" becomes 196 bytes plus ".png", 200 in all.
    const std::string ext = dot != std::string::npos && clean.size() - dot <= 16 ? clean.substr(dot) : "";
    clean = cutUtf8(clean, kMaxNameBytes - ext.size()) + ext;
  }
  return clean;
}

}  // namespace kp
