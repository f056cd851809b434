// The allow-list check of SVG the program itself produced (vectoriser, separation) before it is
// handed out: a root `svg`, `path` and `title` elements with a handful of attributes and nothing
// scriptable or external. It never fails; every problem found is listed in `errors`.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// A hostile file can hold an error per tag: only the first texts are kept, all are counted.
inline constexpr int64_t kSvgValidationTexts = 100;

struct SvgValidation {
  bool ok = false;
  std::vector<std::string> errors;  // the first kSvgValidationTexts, in the order found
  int64_t errorCount = 0;           // all of them
  int64_t paths = 0;                // `path` start tags
  int64_t colors = 0;               // distinct valid fills, lower case
  std::optional<std::array<double, 4>> viewBox;
  std::optional<std::string> width, height;  // the attribute texts
};

[[nodiscard]] SvgValidation validateSvg(std::string_view text);

}  // namespace kp
