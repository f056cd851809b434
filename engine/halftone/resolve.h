// From a settings record to the parameter records each mode consumes: the dot screen ("mono",
// "color", and the tone of "selective"), the selective layer ("selective", "remove", "original")
// and the black-only screen ("black"); the automatic choices (big-dot side, colour protection,
// removal colour) are made here and only here. The plan key names exactly what a mode uses, so a
// field the mode ignores never triggers a rebuild.
#pragma once
#include <optional>
#include <string>

#include "engine/halftone/settings.h"
#include "engine/halftone/tone.h"

namespace kp {

enum class BigDots : uint8_t { dark, light };
enum class ProtectionStrength : uint8_t { soft, normal, strong };
enum class SelectiveMode : uint8_t { selective, remove, original };

struct DotScreenParams {
  double widthCm = 0, heightCm = 0;
  double lpi = 35, angleDeg = 45;
  DotShape shape = DotShape::circle;
  ToneCurve tone;
  double detail = 0, minDotMm = 0;
  std::optional<Rgb8> inkColor;  // none in "color" mode: each dot keeps the image colour
  double saturation = 1;
  BigDots bigDots = BigDots::dark;
  double dotGain = 0;      // fraction
  double maxCoverage = 1;  // fraction
  bool operator==(const DotScreenParams&) const = default;
};

struct MaskLevels {
  int32_t black = 30;
  double gamma = 1.2;
  int32_t white = 195;
  bool operator==(const MaskLevels&) const = default;
};

struct SelectiveParams {
  SelectiveMode mode = SelectiveMode::selective;
  double widthCm = 0, heightCm = 0;
  Rgb8 removeColor;
  RemovalMethod method = RemovalMethod::chroma;
  ProtectionStrength protection = ProtectionStrength::normal;
  EdgeProtection detail = EdgeProtection::normal;
  MaskLevels levels;
  bool transitionOnly = true;
  double inkLift = 0;
  DotCleanup cleanup = DotCleanup::normal;
  double lpi = 35, angleDeg = 45;
  DotShape shape = DotShape::circle;
  double minDotMm = 0;
  std::optional<double> fadeMm;  // none: unlimited reach
  double dotGain = 0, maxCoverage = 1;
  DotScreenParams toneScreen;  // the tone function's screen: gain 0, coverage 1, big dots from the removal colour
  bool operator==(const SelectiveParams&) const = default;
};

struct BlackOnlyParams {
  double widthCm = 0, heightCm = 0;
  double tolerance = 20;
  double lpi = 35, angleDeg = 45;
  double maxCoverage = 0.65;  // 0.65 × maxCoverage / 100
  double minDotMm = 0;
  bool operator==(const BlackOnlyParams&) const = default;
};

// The colour the fabric replaces: the shirt list's fabric colour when following the shirt (an
// unlisted shirt colour stands for itself), else `removeColor`.
[[nodiscard]] Rgb8 removalColor(const HalftoneSettings& s);
[[nodiscard]] ProtectionStrength resolveProtection(ColorProtection p, Rgb8 removeColor);
[[nodiscard]] BigDots resolveBigDots(const HalftoneSettings& s);

[[nodiscard]] DotScreenParams dotScreenParams(const HalftoneSettings& s, double heightCm);
[[nodiscard]] SelectiveParams selectiveParams(const HalftoneSettings& s, double heightCm);
[[nodiscard]] BlackOnlyParams blackOnlyParams(const HalftoneSettings& s, double heightCm);

// The selective tone of a pixel colour: the dot-screen tone of its luminance with the tone screen.
[[nodiscard]] double selectiveTone(const SelectiveParams& p, Rgb8 c);

// Dot side v for a tone-curve value: T where big dots go to the light areas, 1 − T otherwise.
[[nodiscard]] double dotSide(double toneValue, BigDots bigDots);

[[nodiscard]] std::string planKey(const HalftoneSettings& s, double heightCm);

// Everything the interface shows or keys on, as JSON: {"removeColor","bigDots","protection",
// "planKey","dotScreen":{…},"selective":{…},"blackOnly":{…}}.
[[nodiscard]] std::string resolvedSettingsJson(const HalftoneSettings& s, double heightCm);

[[nodiscard]] const char* bigDotsName(BigDots v);
[[nodiscard]] const char* strengthName(ProtectionStrength v);
[[nodiscard]] const char* selectiveModeName(SelectiveMode v);

}  // namespace kp
