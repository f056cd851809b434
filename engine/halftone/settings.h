// The halftone settings record as the engine reads it: the 32 stored fields, parsed from the JSON
// text the interface or the command line sends, repaired field by field exactly as the interface
// repairs a stored record (wrong type → default, numbers clamped to their control's range, unknown
// enum values → default, colours normalised). Nothing out of range reaches the renderer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/json.h"

namespace kp {

enum class Processing : uint8_t { selective, black, original, remove, mono, color };
enum class DotShape : uint8_t { circle, square, diamond, line };
enum class BigDotsMode : uint8_t { automatic, dark, light };  // "auto", "dark", "light"
enum class RemovalMethod : uint8_t { chroma, luma };
enum class ColorProtection : uint8_t { automatic, soft, normal, strong };
enum class EdgeProtection : uint8_t { off, normal, strong };
enum class DotCleanup : uint8_t { off, normal, strong };

struct HalftoneSettings {
  double widthCm = 25;  // (0, 1000]
  Processing processing = Processing::selective;
  Rgb8 inkColor{255, 255, 255};
  DotShape shape = DotShape::circle;
  double lpi = 35;        // 10–80
  double minDotMm = 0.15;  // 0–0.5
  double detail = 0.35;    // 0–1
  double angleDeg = 45;    // 0–90
  BigDotsMode bigDotsMode = BigDotsMode::automatic;
  double contrast = 0;      // −1–1
  double brightness = 0;    // −1–1
  double gamma = 1;         // 0.4–2.5
  double dotGain = 0;       // percent, 0–40
  double maxCoverage = 100; // percent, 30–100
  double saturation = 1.1;  // 0.5–2
  bool removeBg = false;
  double tolerance = 18;       // percent, 2–60
  double blackTolerance = 20;  // 0–100
  int32_t dpi = 300;           // 150, 300, 600 or 1200 (1200 is offered only in the desktop window)
  Rgb8 shirtColor{0x15, 0x15, 0x17};
  bool followShirt = true;
  Rgb8 removeColor{0, 0, 0};
  RemovalMethod method = RemovalMethod::chroma;
  ColorProtection protection = ColorProtection::automatic;
  EdgeProtection edgeProtection = EdgeProtection::normal;
  int32_t levelBlack = 30;  // 0–254
  double levelGamma = 1.2;  // 0.3–3
  int32_t levelWhite = 195; // 1–255, above levelBlack
  bool transitionOnly = true;
  double fadeMm = 6;  // 0.5–20; 20 = unlimited reach
  double inkLift = 0.15;
  DotCleanup cleanup = DotCleanup::normal;
  bool operator==(const HalftoneSettings&) const = default;
};

// A stored or sent record (any JSON value) as valid settings, starting from `base` (the defaults
// unless given): each valid field replaces the base's; a value that is not an object gives `base`.
[[nodiscard]] HalftoneSettings readHalftoneSettings(const JsonValue& stored, const HalftoneSettings& base = {});
// Parses `json` (throws UserError "Ajustes do halftone inválidos." on malformed text) and repairs it.
[[nodiscard]] HalftoneSettings parseHalftoneSettings(std::string_view json);
// The record as JSON with the stored field names and values ("auto", "#rrggbb", ...).
[[nodiscard]] std::string halftoneSettingsToJson(const HalftoneSettings& s);

// Stored names of the enum values.
[[nodiscard]] const char* processingName(Processing v);
[[nodiscard]] const char* shapeName(DotShape v);
[[nodiscard]] const char* methodName(RemovalMethod v);
[[nodiscard]] const char* protectionName(ColorProtection v);
[[nodiscard]] const char* edgeProtectionName(EdgeProtection v);
[[nodiscard]] const char* cleanupName(DotCleanup v);
[[nodiscard]] const char* bigDotsModeName(BigDotsMode v);

}  // namespace kp
