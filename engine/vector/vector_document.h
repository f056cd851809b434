// The vector document: ordered path objects with fills (and optional strokes) and a view box. It is
// produced by the SVG import, edited by the vector editor and written by the SVG writer. Optional
// fields hold their default when absent: opacities 1, texts empty, `hidden` false.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kp {

struct VectorObject {
  std::string id;    // "o1", "o2", ...
  std::string name;  // the source element's id, when it had a valid one
  std::string d;     // path data
  std::string fill;  // "#rrggbb" or "none"
  std::string fillRule;  // "", "evenodd" or "nonzero"
  double fillOpacity = 1, opacity = 1;  // 0..1, written when below 1
  std::string stroke;    // "" when not stroked, else "#rrggbb"
  double strokeWidth = 1;
  double strokeOpacity = 1;
  std::string strokeLinejoin, strokeLinecap;
  std::string transform;  // transform list text
  bool hidden = false;
  bool operator==(const VectorObject&) const = default;
};

struct VectorDocument {
  std::string width, height;  // "210mm" or a unitless number
  std::array<double, 4> viewBox{0, 0, 0, 0};
  std::string title;  // at most 120 characters
  std::vector<VectorObject> objects;  // drawing order, bottom first
  bool operator==(const VectorDocument&) const = default;
};

// How many elements or properties the import dropped, per reason text, in the order first met.
using SkipReport = std::vector<std::pair<std::string, int64_t>>;

struct SvgImportResult {
  VectorDocument document;
  SkipReport skipped;
};

}  // namespace kp
