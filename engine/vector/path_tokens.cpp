/*
 * Splits SVG path data into a flat stream of command letters and numbers, dropping separators. The
 * tokenizer counts arguments since the last letter, so that an arc's fourth and fifth arguments
 * are read as single flag characters. argumentsPerGroup gives the group sizes callers use to slice
 * the stream.
 */
#include "engine/vector/path_tokens.h"

#include "engine/vector/svg_number.h"

namespace kp {

bool isPathCommand(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
    case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

int argumentsPerGroup(char command) {
  // The 0x20 bit folds upper case to lower case, so both cases share one count; z and unknown
  // letters give 0.
  switch (command | 0x20) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'a': return 7;
    default: return 0;
  }
}

std::optional<std::vector<PathToken>> tokenizePath(std::string_view d) {
  std::vector<PathToken> out;
  char command = 0;
  int argument = 0;  // index of the next argument of the current command
  size_t pos = 0;
  while (pos < d.size()) {
    const char c = d[pos];
    if (isSpace(c) || c == ',') {
      ++pos;
      continue;
    }
    if (isPathCommand(c)) {
      out.push_back({c, 0});
      command = c;
      argument = 0;
      ++pos;
      continue;
    }
    // The count runs on across repeated arc groups, so argument % 7 finds the flags in each group:
    // the 4th and 5th arguments, then the 11th and 12th.
    const bool flag = (command | 0x20) == 'a' && (argument % 7 == 3 || argument % 7 == 4);
    double v = 0;
    if (flag) {
      if (c != '0' && c != '1') return std::nullopt;
      v = c - '0';
      ++pos;
    } else if (!scanNumber(d, pos, v)) {
      return std::nullopt;
    }
    out.push_back({0, v});
    ++argument;
  }
  return out;
}

}  // namespace kp
