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

// A gradient fill, kept for drawing: the vector editor works on each object's flattened colour.
struct GradientStop {
  double offset = 0;    // 0..1, never below the previous stop's
  std::string color;    // "#rrggbb"
  double opacity = 1;   // the colour's own alpha times stop-opacity
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  bool radial = false;
  bool userSpace = false;  // gradientUnits="userSpaceOnUse"; else fractions of the object's box
  std::string spread;      // "pad", "reflect" or "repeat"
  std::array<double, 4> line{0, 0, 1, 0};              // x1 y1 x2 y2 (linear)
  std::array<double, 5> circle{0.5, 0.5, 0.5, 0.5, 0.5};  // cx cy r fx fy (radial)
  std::string transform;  // gradientTransform, checked like an element's transform
  std::vector<GradientStop> stops;  // at least one
  bool operator==(const Gradient&) const = default;
};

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
  int32_t fillGradient = -1;       // index in VectorDocument::gradients when the fill is a gradient
  double gradientOpacity = 1;      // fill-opacity applied with the gradient's own stop opacities
  bool operator==(const VectorObject&) const = default;
};

struct VectorDocument {
  std::string width, height;  // "210mm" or a unitless number
  std::array<double, 4> viewBox{0, 0, 0, 0};
  std::string title;  // at most 120 characters
  std::vector<VectorObject> objects;  // drawing order, bottom first
  std::vector<Gradient> gradients;    // fills of the objects that name one
  bool operator==(const VectorDocument&) const = default;
};

// How many elements or properties the import dropped, per reason text, in the order first met.
using SkipReport = std::vector<std::pair<std::string, int64_t>>;

struct SvgImportResult {
  VectorDocument document;
  SkipReport skipped;
};

}  // namespace kp
