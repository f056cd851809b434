/*
 * Turns the panel's HalftoneSettings into the concrete parameters each screen consumes. Automatic
 * choices (removal colour, protection strength, which side gets big dots) are resolved,
 * percentages become fractions, and levels are clamped. The same resolvers feed two writers.
 * planKey is a JSON string of the settings that shape a plan in the chosen mode.
 * resolvedSettingsJson writes every resolved parameter set at once.
 */
#include "engine/halftone/resolve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kp {
namespace {

// A shirt display colour paired with the fabric colour that removal uses in its place; see
// removalColor.
struct Fabric {
  Rgb8 shirt, fabric;
};
// Shirts whose fabric differs from their display colour; every other colour stands for itself.
constexpr std::array<Fabric, 2> kFabrics{{{{0xf3, 0xf3, 0xf1}, {255, 255, 255}}, {{0x15, 0x15, 0x17}, {0, 0, 0}}}};

double clampNumber(double v, double lo, double hi) { return std::clamp(v, lo, hi); }


// Writes every field of the dot-screen parameters; a colour-mode screen has no ink and writes
// null.
void writeDotScreen(std::string& out, const DotScreenParams& p) {
  JsonObjectWriter o(out);
  o.num("widthCm", p.widthCm);
  o.num("heightCm", p.heightCm);
  o.num("lpi", p.lpi);
  o.num("angleDeg", p.angleDeg);
  o.str("shape", shapeName(p.shape));
  o.num("contrast", p.tone.contrast);
  o.num("brightness", p.tone.brightness);
  o.num("gamma", p.tone.gamma);
  o.num("detail", p.detail);
  o.num("minDotMm", p.minDotMm);
  if (p.inkColor) o.str("inkColor", toHex(*p.inkColor));
  else o.null("inkColor");
  o.num("saturation", p.saturation);
  o.str("bigDots", bigDotsName(p.bigDots));
  o.num("dotGain", p.dotGain);
  o.num("maxCoverage", p.maxCoverage);
}

void writeLevels(std::string& out, const MaskLevels& l) {
  JsonObjectWriter o(out);
  o.num("black", l.black);
  o.num("gamma", l.gamma);
  o.num("white", l.white);
}

void writeBlackOnly(std::string& out, const BlackOnlyParams& p) {
  JsonObjectWriter o(out);
  o.num("widthCm", p.widthCm);
  o.num("heightCm", p.heightCm);
  o.num("tolerance", p.tolerance);
  o.num("lpi", p.lpi);
  o.num("angleDeg", p.angleDeg);
  o.num("maxCoverage", p.maxCoverage);
  o.num("minDotMm", p.minDotMm);
}

void writeSelective(std::string& out, const SelectiveParams& p) {
  JsonObjectWriter o(out);
  o.str("mode", selectiveModeName(p.mode));
  o.num("widthCm", p.widthCm);
  o.num("heightCm", p.heightCm);
  o.str("removeColor", toHex(p.removeColor));
  o.str("method", methodName(p.method));
  o.str("protection", strengthName(p.protection));
  o.str("detail", edgeProtectionName(p.detail));
  writeLevels(o.key("levels"), p.levels);
  o.flag("transitionOnly", p.transitionOnly);
  o.num("inkLift", p.inkLift);
  o.str("cleanup", cleanupName(p.cleanup));
  o.num("lpi", p.lpi);
  o.num("angleDeg", p.angleDeg);
  o.str("shape", shapeName(p.shape));
  o.num("minDotMm", p.minDotMm);
  // fadeMm is empty when the setting was 20 mm or more (see selectiveParams), and is then written
  // as null.
  if (p.fadeMm) o.num("fadeMm", *p.fadeMm);
  else o.null("fadeMm");
  o.num("dotGain", p.dotGain);
  o.num("maxCoverage", p.maxCoverage);
  o.str("toneBigDots", bigDotsName(p.toneScreen.bigDots));
}

}  // namespace

Rgb8 removalColor(const HalftoneSettings& s) {
  // Without followShirt the explicit removeColor is used. Otherwise a shirt listed in kFabrics
  // maps to its fabric colour, and any other shirt colour is removed as itself.
  if (!s.followShirt) return s.removeColor;
  for (const auto& f : kFabrics)
    if (f.shirt == s.shirtColor) return f.fabric;
  return s.shirtColor;
}

ProtectionStrength resolveProtection(ColorProtection p, Rgb8 removeColor) {
  switch (p) {
    case ColorProtection::soft: return ProtectionStrength::soft;
    case ColorProtection::normal: return ProtectionStrength::normal;
    case ColorProtection::strong: return ProtectionStrength::strong;
    case ColorProtection::automatic: break;
  }
  // In automatic mode a chromatic colour (Oklab chroma √(a² + b²) above 0.08) gets strong
  // protection. A neutral one gets normal when very dark or very light (L below 0.35 or above
  // 0.85), and strong otherwise. White, with L 1 and no chroma, resolves to normal.
  const Oklab lab = toOklab(removeColor);
  if (std::sqrt(lab.a * lab.a + lab.b * lab.b) > 0.08) return ProtectionStrength::strong;
  if (lab.L < 0.35 || lab.L > 0.85) return ProtectionStrength::normal;
  return ProtectionStrength::strong;
}

BigDots resolveBigDots(const HalftoneSettings& s) {
  if (s.bigDotsMode == BigDotsMode::dark) return BigDots::dark;
  if (s.bigDotsMode == BigDotsMode::light) return BigDots::light;
  // Colour mode compares a fixed luminance of 0.45 with the shirt's. Big dots go to the light side
  // when the ink is lighter than the shirt: white ink on a black shirt gives light, black ink on a
  // white shirt gives dark.
  const double ink = s.processing == Processing::color ? 0.45 : relativeLuminance(s.inkColor);
  return ink > relativeLuminance(s.shirtColor) ? BigDots::light : BigDots::dark;
}

// Maps a tone to the side the dots grow on: light keeps it and dark flips it, so 0.3 becomes 0.7.
double dotSide(double toneValue, BigDots bigDots) { return bigDots == BigDots::light ? toneValue : 1 - toneValue; }

DotScreenParams dotScreenParams(const HalftoneSettings& s, double heightCm) {
  DotScreenParams p;
  p.widthCm = s.widthCm;
  p.heightCm = heightCm;
  p.lpi = s.lpi;
  p.angleDeg = s.angleDeg;
  p.shape = s.shape;
  p.tone = {s.contrast, s.brightness, s.gamma};
  p.detail = s.detail;
  p.minDotMm = s.minDotMm;
  // Only single-ink modes carry an ink. Colour mode leaves it empty, which the plan keeps as "each
  // dot has its colour".
  if (s.processing != Processing::color) p.inkColor = s.inkColor;
  p.saturation = s.saturation;
  p.bigDots = resolveBigDots(s);
  // Settings hold percentages and the screens take fractions, so 100 becomes 1.
  p.dotGain = s.dotGain / 100;
  p.maxCoverage = s.maxCoverage / 100;
  return p;
}

SelectiveParams selectiveParams(const HalftoneSettings& s, double heightCm) {
  SelectiveParams p;
  // Anything other than remove or original resolves to the selective mode.
  p.mode = s.processing == Processing::remove     ? SelectiveMode::remove
           : s.processing == Processing::original ? SelectiveMode::original
                                                  : SelectiveMode::selective;
  p.widthCm = s.widthCm;
  p.heightCm = heightCm;
  p.removeColor = removalColor(s);
  p.method = s.method;
  p.protection = resolveProtection(s.protection, p.removeColor);
  p.detail = s.edgeProtection;
  // Consumers clamp the levels again: a record written by hand may have them out of order.
  p.levels.black = std::clamp(s.levelBlack, 0, 254);
  // white is clamped after black, so it is always at least black + 1. Black 30 with white 10 gives
  // white 31; black 300 becomes 254 and white then 255.
  p.levels.white = std::clamp(s.levelWhite, p.levels.black + 1, 255);
  p.levels.gamma = clampNumber(s.levelGamma, 0.3, 3);
  p.transitionOnly = s.transitionOnly;
  p.inkLift = s.inkLift;
  p.cleanup = s.cleanup;
  p.lpi = s.lpi;
  p.angleDeg = s.angleDeg;
  p.shape = s.shape;
  p.minDotMm = s.minDotMm;
  // A fade of 20 mm or more leaves fadeMm empty; the "degrade" and "sombras" presets set 20, so
  // they get none.
  if (s.fadeMm < 20) p.fadeMm = s.fadeMm;
  p.dotGain = s.dotGain / 100;
  p.maxCoverage = s.maxCoverage / 100;
  p.toneScreen = dotScreenParams(s, heightCm);
  // The tone screen reuses the dot-screen parameters but with no gain and full coverage. Its
  // big-dot side follows the removal colour: luminance below 0.5 gives light big dots.
  p.toneScreen.dotGain = 0;
  p.toneScreen.maxCoverage = 1;
  p.toneScreen.bigDots = relativeLuminance(p.removeColor) < 0.5 ? BigDots::light : BigDots::dark;
  return p;
}

BlackOnlyParams blackOnlyParams(const HalftoneSettings& s, double heightCm) {
  // Black-only coverage is 0.65 of maxCoverage, so 100 % gives 0.65.
  return {s.widthCm, heightCm, s.blackTolerance, s.lpi, s.angleDeg, 0.65 * s.maxCoverage / 100, s.minDotMm};
}

double selectiveTone(const SelectiveParams& p, Rgb8 c) {
  // Rec. 709 luma of the colour in 0..1 goes through the tone screen's curve and is then turned to
  // its big-dot side.
  const double y = (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255;
  return dotSide(applyToneCurve(y, p.toneScreen.tone), p.toneScreen.bigDots);
}

namespace {
// The key holds the common fields and then only the parameters of the chosen mode. In the default
// branch the tone fields are added only when transitionOnly is off.
void writePlanKey(std::string& out, const HalftoneSettings& s, double heightCm) {
  JsonObjectWriter o(out);
  o.num("w", s.widthCm);
  o.num("h", heightCm);
  o.str("p", processingName(s.processing));
  o.num("lpi", s.lpi);
  o.num("angle", s.angleDeg);
  o.str("shape", shapeName(s.shape));
  o.num("minDot", s.minDotMm);
  o.num("gain", s.dotGain);
  o.num("max", s.maxCoverage);
  switch (s.processing) {
    case Processing::mono:
    case Processing::color: writeDotScreen(o.key("ds"), dotScreenParams(s, heightCm)); break;
    case Processing::black: writeBlackOnly(o.key("bo"), blackOnlyParams(s, heightCm)); break;
    default: {
      const SelectiveParams p = selectiveParams(s, heightCm);
      o.str("rc", toHex(p.removeColor));
      o.str("method", methodName(p.method));
      o.str("protection", strengthName(p.protection));
      o.str("edge", edgeProtectionName(p.detail));
      writeLevels(o.key("levels"), p.levels);
      o.flag("transitionOnly", p.transitionOnly);
      if (p.fadeMm) o.num("fade", *p.fadeMm);
      else o.null("fade");
      o.num("lift", p.inkLift);
      o.str("cleanup", cleanupName(p.cleanup));
      if (!p.transitionOnly) {
        o.num("contrast", s.contrast);
        o.num("brightness", s.brightness);
        o.num("gamma", s.gamma);
      }
    }
  }
}
}  // namespace

std::string planKey(const HalftoneSettings& s, double heightCm) {
  std::string out;
  writePlanKey(out, s, heightCm);
  return out;
}

std::string resolvedSettingsJson(const HalftoneSettings& s, double heightCm) {
  std::string out;
  {
    JsonObjectWriter o(out);
    o.str("removeColor", toHex(removalColor(s)));
    o.str("bigDots", bigDotsName(resolveBigDots(s)));
    o.str("protection", strengthName(resolveProtection(s.protection, removalColor(s))));
    o.str("planKey", planKey(s, heightCm));
    writeDotScreen(o.key("dotScreen"), dotScreenParams(s, heightCm));
    writeSelective(o.key("selective"), selectiveParams(s, heightCm));
    writeBlackOnly(o.key("blackOnly"), blackOnlyParams(s, heightCm));
  }
  return out;
}

// Any value other than dark is named light; the two functions below likewise name their last case
// by elimination.
const char* bigDotsName(BigDots v) { return v == BigDots::dark ? "dark" : "light"; }
const char* strengthName(ProtectionStrength v) {
  return v == ProtectionStrength::soft ? "soft" : v == ProtectionStrength::normal ? "normal" : "strong";
}
const char* selectiveModeName(SelectiveMode v) {
  return v == SelectiveMode::selective ? "selective" : v == SelectiveMode::remove ? "remove" : "original";
}

}  // namespace kp
