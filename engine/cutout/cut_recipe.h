// The background-removal recipe as the engine reads it: the masks to multiply (colour removals and
// AI masks), the brush strokes applied after them, the edge settings and the optional denoising.
// Every coordinate and size is relative to the original image, so one recipe cuts a 2048-px
// preview and a 12000-px export alike. Plain values; the interface keeps the same fields.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.h"

namespace kp {

struct NormPoint {  // 0..1 of the original image's width and height
  double x = 0, y = 0;
  bool operator==(const NormPoint&) const = default;
};

struct NormRect {  // the part of the original image a picture shows; the whole image is {0, 0, 1, 1}
  double x = 0, y = 0, w = 1, h = 1;
  bool operator==(const NormRect&) const = default;
};

enum class ColourMode : uint8_t {
  connected,  // only background connected to the seed points
  global,     // the colour everywhere
};

struct ColourOp {
  std::optional<Rgb8> colour;     // none: the recipe's "hex" was not a colour; the operation keeps everything
  NormPoint seed;
  std::vector<NormPoint> seeds;   // several clicked points (connected mode); empty: `seed` alone
  double tolerance = 25, softness = 45, cleanup = 50;  // 0..100
  ColourMode mode = ColourMode::connected;
  bool operator==(const ColourOp&) const = default;
};

struct FaceBox {  // 0..1 of the original image's width and height
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, score = 0;
  bool operator==(const FaceBox&) const = default;
};

struct AiOp {
  std::vector<uint8_t> prob;  // w × h, the model's mask over the whole original image
  int32_t w = 0, h = 0;
  bool matting = false;       // edges refined (the automatic run's masks)
  std::optional<FaceBox> face;
  bool operator==(const AiOp&) const = default;
};

using CutOp = std::variant<ColourOp, AiOp>;

enum class StrokeMode : uint8_t { erase, restore };

struct BrushStroke {
  StrokeMode mode = StrokeMode::erase;
  double size = 0.05;     // diameter, fraction of the original image's longer side
  double hardness = 0.5;  // 0..1
  double opacity = 1;     // 0..1
  std::vector<double> pts;  // x0, y0, x1, y1, … normalised to the original image
  bool operator==(const BrushStroke&) const = default;
};

struct RefineSettings {
  double smooth = 25, contract = 0, expand = 0, defringe = 60, strength = 50;
  bool operator==(const RefineSettings&) const = default;
};

struct EnhanceSettings {
  double denoise = 50;
  bool contrast = false;
  bool operator==(const EnhanceSettings&) const = default;
};

struct CutRecipe {
  std::vector<CutOp> ops;
  std::vector<BrushStroke> strokes;
  RefineSettings refine;
  std::optional<EnhanceSettings> enhance;
  bool operator==(const CutRecipe&) const = default;
};

// The scale unit: the original image's longer side in this picture's pixels, ÷ 1000. Radii and
// areas given for a 1000-px original are multiplied by it.
[[nodiscard]] double scaleUnit(int32_t w, int32_t h, const NormRect& frame);
// Cell of the colour fields: about 1/1024 of the longer side.
[[nodiscard]] int32_t colourCell(int32_t w, int32_t h);
// smoothstep(a, b, x) = t²(3 − 2t), t = clamp((x − a)/(b − a), 0, 1); for b ≤ a a step at a.
[[nodiscard]] double smoothstep(double a, double b, double x);
// round(x) for x ≥ 0 as the recipe rules use it (half up).
[[nodiscard]] inline int64_t roundHalfUp(double x) { return static_cast<int64_t>(x + 0.5); }

}  // namespace kp
