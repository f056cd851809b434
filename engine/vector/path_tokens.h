// Tokens of SVG path data by the full SVG grammar: "1-2" is two numbers, ".5.5" is ".5" and ".5",
// exponents belong to their number, and an arc's two flags are single "0"/"1" characters that may
// touch the next number ("a1 1 0 0110 10").
#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace kp {

struct PathToken {
  char command = 0;  // the letter, or 0 for a number
  double value = 0;
};

// Nothing when the text holds anything but path letters, finite numbers, white space and commas.
[[nodiscard]] std::optional<std::vector<PathToken>> tokenizePath(std::string_view d);

[[nodiscard]] bool isPathCommand(char c);

// Arguments per complete group of a command (M 2, L 2, H 1, V 1, C 6, S 4, Q 4, T 2, A 7, Z 0).
[[nodiscard]] int argumentsPerGroup(char command);

}  // namespace kp
