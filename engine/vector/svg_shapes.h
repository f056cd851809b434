// Pieces of imported SVG that turn into path data: lengths with units, the basic shapes, transform
// lists (checked, not evaluated) and the check of path data text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/vector/xml_reader.h"

namespace kp {

// A number with an optional unit (px, mm, cm, in, pt, pc), in user units; nothing otherwise.
[[nodiscard]] std::optional<double> parseLength(std::string_view text);

// Path data for `rect`, `circle`, `ellipse`, `line`, `polyline` or `polygon` (local name), empty
// when the shape has nothing to draw.
[[nodiscard]] std::string shapePathData(std::string_view localName, const XmlElement& element);

// A transform list of matrix/translate/scale/rotate/skewX/skewY with the right number of finite
// arguments, returned with its white space runs collapsed; nothing when it is anything else.
[[nodiscard]] std::optional<std::string> checkTransform(std::string_view text);

enum class PathDataKind { empty, invalid, noDrawing, drawable };

// Classifies path data: only path letters, numbers and separators; every number finite; at least
// one drawing command (a letter other than M or m).
[[nodiscard]] PathDataKind classifyPathData(std::string_view d);

// White space runs collapsed to one space, ends trimmed.
[[nodiscard]] std::string collapseSpace(std::string_view text);

}  // namespace kp
