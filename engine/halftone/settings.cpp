#include "engine/halftone/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/core/error.h"

namespace kp {
namespace {

template <class E, size_t N>
struct EnumNames {
  std::array<const char*, N> names;
  const char* name(E v) const { return names[static_cast<size_t>(v)]; }
  void read(const JsonValue& v, E& out) const {
    if (!v.isString()) return;
    for (size_t i = 0; i < N; ++i)
      if (v.string == names[i]) out = static_cast<E>(i);
  }
};

constexpr EnumNames<Processing, 6> kProcessing{{"selective", "black", "original", "remove", "mono", "color"}};
constexpr EnumNames<DotShape, 4> kShape{{"circle", "square", "diamond", "line"}};
constexpr EnumNames<BigDotsMode, 3> kBigDots{{"auto", "dark", "light"}};
constexpr EnumNames<RemovalMethod, 2> kMethod{{"chroma", "luma"}};
constexpr EnumNames<ColorProtection, 4> kProtection{{"auto", "soft", "normal", "strong"}};
constexpr EnumNames<EdgeProtection, 3> kEdge{{"off", "normal", "strong"}};
constexpr EnumNames<DotCleanup, 3> kCleanup{{"off", "normal", "strong"}};

void readNumber(const JsonValue& v, double& out, double lo, double hi) {
  if (v.isNumber()) out = std::clamp(v.number, lo, hi);
}
void readInteger(const JsonValue& v, int32_t& out, int32_t lo, int32_t hi) {
  // Halves round up, as Math.round does in the interface.
  if (v.isNumber()) out = static_cast<int32_t>(std::clamp(std::floor(v.number + 0.5), double(lo), double(hi)));
}
void readBool(const JsonValue& v, bool& out) {
  if (v.isBoolean()) out = v.boolean;
}
void readColor(const JsonValue& v, Rgb8& out) {
  if (v.isString())
    if (const auto c = parseHexColor(v.string)) out = *c;
}

using Field = std::function<void(const JsonValue&, HalftoneSettings&)>;

const std::vector<std::pair<const char*, Field>>& fields() {
  using S = HalftoneSettings;
  using V = JsonValue;
  static const std::vector<std::pair<const char*, Field>> all = {
      {"widthCm", [](const V& v, S& s) { if (v.isNumber() && v.number > 0 && v.number <= 1000) s.widthCm = v.number; }},
      {"processing", [](const V& v, S& s) { kProcessing.read(v, s.processing); }},
      {"inkColor", [](const V& v, S& s) { readColor(v, s.inkColor); }},
      {"shape", [](const V& v, S& s) { kShape.read(v, s.shape); }},
      {"lpi", [](const V& v, S& s) { readNumber(v, s.lpi, 10, 80); }},
      {"minDotMm", [](const V& v, S& s) { readNumber(v, s.minDotMm, 0, 0.5); }},
      {"detail", [](const V& v, S& s) { readNumber(v, s.detail, 0, 1); }},
      {"angleDeg", [](const V& v, S& s) { readNumber(v, s.angleDeg, 0, 90); }},
      {"bigDotsMode", [](const V& v, S& s) { kBigDots.read(v, s.bigDotsMode); }},
      {"contrast", [](const V& v, S& s) { readNumber(v, s.contrast, -1, 1); }},
      {"brightness", [](const V& v, S& s) { readNumber(v, s.brightness, -1, 1); }},
      {"gamma", [](const V& v, S& s) { readNumber(v, s.gamma, 0.4, 2.5); }},
      {"dotGain", [](const V& v, S& s) { readNumber(v, s.dotGain, 0, 40); }},
      {"maxCoverage", [](const V& v, S& s) { readNumber(v, s.maxCoverage, 30, 100); }},
      {"saturation", [](const V& v, S& s) { readNumber(v, s.saturation, 0.5, 2); }},
      {"removeBg", [](const V& v, S& s) { readBool(v, s.removeBg); }},
      {"tolerance", [](const V& v, S& s) { readNumber(v, s.tolerance, 2, 60); }},
      {"blackTolerance", [](const V& v, S& s) { readNumber(v, s.blackTolerance, 0, 100); }},
      {"dpi", [](const V& v, S& s) { if (v.isNumber() && (v.number == 150 || v.number == 300 || v.number == 600)) s.dpi = int32_t(v.number); }},
      {"shirtColor", [](const V& v, S& s) { readColor(v, s.shirtColor); }},
      {"followShirt", [](const V& v, S& s) { readBool(v, s.followShirt); }},
      {"removeColor", [](const V& v, S& s) { readColor(v, s.removeColor); }},
      {"method", [](const V& v, S& s) { kMethod.read(v, s.method); }},
      {"protection", [](const V& v, S& s) { kProtection.read(v, s.protection); }},
      {"edgeProtection", [](const V& v, S& s) { kEdge.read(v, s.edgeProtection); }},
      {"levelBlack", [](const V& v, S& s) { readInteger(v, s.levelBlack, 0, 254); }},
      {"levelGamma", [](const V& v, S& s) { readNumber(v, s.levelGamma, 0.3, 3); }},
      {"levelWhite", [](const V& v, S& s) { readInteger(v, s.levelWhite, 1, 255); }},
      {"transitionOnly", [](const V& v, S& s) { readBool(v, s.transitionOnly); }},
      {"fadeMm", [](const V& v, S& s) { readNumber(v, s.fadeMm, 0.5, 20); }},
      {"inkLift", [](const V& v, S& s) { readNumber(v, s.inkLift, 0, 1); }},
      {"cleanup", [](const V& v, S& s) { kCleanup.read(v, s.cleanup); }},
  };
  return all;
}

}  // namespace

HalftoneSettings readHalftoneSettings(const JsonValue& stored, const HalftoneSettings& base) {
  HalftoneSettings s = base;
  if (!stored.isObject()) return s;
  for (const auto& [name, read] : fields())
    if (const JsonValue* v = stored.find(name)) read(*v, s);
  if (s.levelWhite <= s.levelBlack) s.levelWhite = s.levelBlack + 1;
  return s;
}

HalftoneSettings parseHalftoneSettings(std::string_view json) {
  return readHalftoneSettings(parseJson(json, "Ajustes do halftone inválidos.", {.maxBytes = 64 * 1024, .maxDepth = 8}));
}

std::string halftoneSettingsToJson(const HalftoneSettings& s) {
  std::string out;
  {
    JsonObjectWriter o(out);
    o.num("widthCm", s.widthCm);
    o.str("processing", kProcessing.name(s.processing));
    o.str("inkColor", toHex(s.inkColor));
    o.str("shape", kShape.name(s.shape));
    o.num("lpi", s.lpi);
    o.num("minDotMm", s.minDotMm);
    o.num("detail", s.detail);
    o.num("angleDeg", s.angleDeg);
    o.str("bigDotsMode", kBigDots.name(s.bigDotsMode));
    o.num("contrast", s.contrast);
    o.num("brightness", s.brightness);
    o.num("gamma", s.gamma);
    o.num("dotGain", s.dotGain);
    o.num("maxCoverage", s.maxCoverage);
    o.num("saturation", s.saturation);
    o.flag("removeBg", s.removeBg);
    o.num("tolerance", s.tolerance);
    o.num("blackTolerance", s.blackTolerance);
    o.num("dpi", s.dpi);
    o.str("shirtColor", toHex(s.shirtColor));
    o.flag("followShirt", s.followShirt);
    o.str("removeColor", toHex(s.removeColor));
    o.str("method", kMethod.name(s.method));
    o.str("protection", kProtection.name(s.protection));
    o.str("edgeProtection", kEdge.name(s.edgeProtection));
    o.num("levelBlack", s.levelBlack);
    o.num("levelGamma", s.levelGamma);
    o.num("levelWhite", s.levelWhite);
    o.flag("transitionOnly", s.transitionOnly);
    o.num("fadeMm", s.fadeMm);
    o.num("inkLift", s.inkLift);
    o.str("cleanup", kCleanup.name(s.cleanup));
  }
  return out;
}

const char* processingName(Processing v) { return kProcessing.name(v); }
const char* shapeName(DotShape v) { return kShape.name(v); }
const char* methodName(RemovalMethod v) { return kMethod.name(v); }
const char* protectionName(ColorProtection v) { return kProtection.name(v); }
const char* edgeProtectionName(EdgeProtection v) { return kEdge.name(v); }
const char* cleanupName(DotCleanup v) { return kCleanup.name(v); }
const char* bigDotsModeName(BigDotsMode v) { return kBigDots.name(v); }

}  // namespace kp
