// The normaliser of traced SVG: whatever traced the image, its text passes here before it becomes
// the artwork's vector. It accepts only the narrow SVG a tracer writes (a root, paths, at most one
// level of groups, translations) and fails with the Portuguese reason on anything else; folds the
// translations into the path data, writes every path in the compact relative form, snaps fills to
// the traced palette, drops paths that draw nothing, and writes the file with its physical size.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// What traced the image: the file's comment credits it.
enum class Tracer {
  color,    // the program's own colour tracer (the engine pipeline)
  contour,  // the program's own contour tracer
};

struct NormaliseOptions {
  double widthMm = 0, heightMm = 0;          // physical size; 0 when unknown
  std::vector<std::array<int32_t, 3>> palette;  // empty: fills stay as traced
  Tracer tracer = Tracer::contour;
};

struct NormaliseStats {
  int64_t paths = 0, colors = 0, commands = 0, bytes = 0;
  double viewWidth = 0, viewHeight = 0;
  bool operator==(const NormaliseStats&) const = default;
};

struct NormalisedSvg {
  std::string svg;
  NormaliseStats stats;
};

// Throws UserError with the normaliser's message when the text is not a tracer's SVG.
[[nodiscard]] NormalisedSvg normaliseTracerSvg(std::string_view text, const NormaliseOptions& options);

}  // namespace kp
