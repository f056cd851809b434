// The SVG of one vector layer of a separation, held to a strict form before it leaves the tool:
// one root <svg> (xmlns, version, width, height, viewBox), <path> (d, fill "#rrggbb") and <title>
// only; no declarations, references, scripts, styles or event attributes. Every broken rule adds
// its text; a layer is valid with none. Also the repositioning of traced path data into another
// viewBox, which accepts only M, L, C and Z so that scaling the numbers is exact.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

struct LayerValidation {
  std::vector<std::string> errors;
  int32_t paths = 0;
  int32_t fills = 0;  // distinct fill values
  [[nodiscard]] bool valid() const { return errors.empty(); }
};

[[nodiscard]] LayerValidation validateLayerSvg(std::string_view svg);

// Path data with every x multiplied by sx and every y by sy, numbers written with at most two
// decimals; none when it uses another command, has an odd number of coordinates or a non-finite number.
[[nodiscard]] std::optional<std::string> rescalePathData(std::string_view d, double sx, double sy);

}  // namespace kp
