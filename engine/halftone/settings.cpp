/*
 * Reads, repairs and writes the halftone settings record through one table of fields. Each row
 * pairs a JSON name with a reader that clamps or ignores a stored value and a writer that emits
 * it. readHalftoneSettings runs the readers over a copy of a base record, so a missing or invalid
 * field keeps the base's value, then keeps levelWhite above levelBlack. halftoneSettingsToJson
 * runs the writers over the same table, so written names and order match what is read.
 */
#include "engine/halftone/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/error.h"

namespace kp {
namespace {

// Stored names indexed by the enum's value. read leaves `out` unchanged for a non-string or an
// unknown name, so the base's value stands.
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

// Each array lists names in the enum's declaration order, since the index is the value; both
// automatic values are stored as "auto".
constexpr EnumNames<Processing, 6> kProcessing{{"selective", "black", "original", "remove", "mono", "color"}};
constexpr EnumNames<DotShape, 4> kShape{{"circle", "square", "diamond", "line"}};
constexpr EnumNames<BigDotsMode, 3> kBigDots{{"auto", "dark", "light"}};
constexpr EnumNames<RemovalMethod, 2> kMethod{{"chroma", "luma"}};
constexpr EnumNames<ColorProtection, 4> kProtection{{"auto", "soft", "normal", "strong"}};
constexpr EnumNames<EdgeProtection, 3> kEdge{{"off", "normal", "strong"}};
constexpr EnumNames<DotCleanup, 3> kCleanup{{"off", "normal", "strong"}};

// One row per stored field, in the stored order: its name, how a stored value is read (repaired
// as the interface repairs it) and how the field is written.
struct Field {
  const char* name;
  std::function<void(const JsonValue&, HalftoneSettings&)> read;
  std::function<void(JsonObjectWriter&, const char*, const HalftoneSettings&)> write;
};

using S = HalftoneSettings;

// One writer shared by double and int32_t fields, reached through a member pointer.
template <class T>
auto writeNumber(T S::*m) {
  return [m](JsonObjectWriter& o, const char* k, const S& s) { o.num(k, s.*m); };
}

Field number(const char* name, double S::*m, double lo, double hi) {
  // A non-number keeps the base's value; a number out of range is clamped, e.g. lpi 120 becomes
  // 80.
  return {name, [=](const JsonValue& v, S& s) { if (v.isNumber()) s.*m = std::clamp(v.number, lo, hi); }, writeNumber(m)};
}

// Halves round up, as Math.round does in the interface.
Field integer(const char* name, int32_t S::*m, int32_t lo, int32_t hi) {
  return {name,
          [=](const JsonValue& v, S& s) {
            // e.g. 194.5 → floor(195.0) = 195; −3.7 → floor(−3.2) = −4, then clamped to
            // levelBlack's lower bound 0.
            if (v.isNumber()) s.*m = static_cast<int32_t>(std::clamp(std::floor(v.number + 0.5), double(lo), double(hi)));
          },
          writeNumber(m)};
}

Field flag(const char* name, bool S::*m) {
  return {name, [=](const JsonValue& v, S& s) { if (v.isBoolean()) s.*m = v.boolean; },
          [=](JsonObjectWriter& o, const char* k, const S& s) { o.flag(k, s.*m); }};
}

Field color(const char* name, Rgb8 S::*m) {
  return {name,
          [=](const JsonValue& v, S& s) {
            // A string parseHexColor rejects keeps the base's colour; writing goes through toHex,
            // so a stored colour comes back out in one form.
            if (v.isString())
              if (const auto c = parseHexColor(v.string)) s.*m = *c;
          },
          [=](JsonObjectWriter& o, const char* k, const S& s) { o.str(k, toHex(s.*m)); }};
}

template <class E, size_t N>
Field choice(const char* name, E S::*m, const EnumNames<E, N>& names) {
  // names is captured by reference; the EnumNames tables are namespace-scope constants that
  // outlive the field table.
  return {name, [=, &names](const JsonValue& v, S& s) { names.read(v, s.*m); },
          [=, &names](JsonObjectWriter& o, const char* k, const S& s) { o.str(k, names.name(s.*m)); }};
}

const std::vector<Field>& fields() {
  using V = JsonValue;
  // Built once on first use. widthCm and dpi have their own readers: a width outside (0, 1000] and
  // a dpi other than the four listed are ignored, not clamped.
  static const std::vector<Field> all = {
      {"widthCm", [](const V& v, S& s) { if (v.isNumber() && v.number > 0 && v.number <= 1000) s.widthCm = v.number; },
       writeNumber(&S::widthCm)},
      choice("processing", &S::processing, kProcessing),
      color("inkColor", &S::inkColor),
      choice("shape", &S::shape, kShape),
      number("lpi", &S::lpi, 10, 80),
      number("minDotMm", &S::minDotMm, 0, 0.5),
      number("detail", &S::detail, 0, 1),
      number("angleDeg", &S::angleDeg, 0, 90),
      choice("bigDotsMode", &S::bigDotsMode, kBigDots),
      number("contrast", &S::contrast, -1, 1),
      number("brightness", &S::brightness, -1, 1),
      number("gamma", &S::gamma, 0.4, 2.5),
      number("dotGain", &S::dotGain, 0, 40),
      number("maxCoverage", &S::maxCoverage, 30, 100),
      number("saturation", &S::saturation, 0.5, 2),
      flag("removeBg", &S::removeBg),
      number("tolerance", &S::tolerance, 2, 60),
      number("blackTolerance", &S::blackTolerance, 0, 100),
      {"dpi", [](const V& v, S& s) { if (v.isNumber() && (v.number == 150 || v.number == 300 || v.number == 600 || v.number == 1200)) s.dpi = int32_t(v.number); },
       writeNumber(&S::dpi)},
      color("shirtColor", &S::shirtColor),
      flag("followShirt", &S::followShirt),
      color("removeColor", &S::removeColor),
      choice("method", &S::method, kMethod),
      choice("protection", &S::protection, kProtection),
      choice("edgeProtection", &S::edgeProtection, kEdge),
      integer("levelBlack", &S::levelBlack, 0, 254),
      number("levelGamma", &S::levelGamma, 0.3, 3),
      integer("levelWhite", &S::levelWhite, 1, 255),
      flag("transitionOnly", &S::transitionOnly),
      number("fadeMm", &S::fadeMm, 0.5, 20),
      number("inkLift", &S::inkLift, 0, 1),
      choice("cleanup", &S::cleanup, kCleanup),
  };
  return all;
}

}  // namespace

HalftoneSettings readHalftoneSettings(const JsonValue& stored, const HalftoneSettings& base) {
  HalftoneSettings s = base;
  if (!stored.isObject()) return s;
  for (const Field& f : fields())
    if (const JsonValue* v = stored.find(f.name)) f.read(*v, s);
  // Runs after every field, so it sees both final values: black 200 with white 100 gives white
  // 201. Black is at most 254, so white stays within 255.
  if (s.levelWhite <= s.levelBlack) s.levelWhite = s.levelBlack + 1;
  return s;
}

HalftoneSettings parseHalftoneSettings(std::string_view json) {
  // No base is given, so fields missing from the text take the struct's defaults.
  return readHalftoneSettings(parseJson(json, "Ajustes do halftone inválidos.", {.maxBytes = 64 * 1024, .maxDepth = 8}));
}

std::string halftoneSettingsToJson(const HalftoneSettings& s) {
  std::string out;
  {
    // The inner scope ends the writer's life before `out` is returned.
    JsonObjectWriter o(out);
    for (const Field& f : fields()) f.write(o, f.name, s);
  }
  return out;
}

// The names come from the same tables the readers use, so a written name reads back as the same
// value.
const char* processingName(Processing v) { return kProcessing.name(v); }
const char* shapeName(DotShape v) { return kShape.name(v); }
const char* methodName(RemovalMethod v) { return kMethod.name(v); }
const char* protectionName(ColorProtection v) { return kProtection.name(v); }
const char* edgeProtectionName(EdgeProtection v) { return kEdge.name(v); }
const char* cleanupName(DotCleanup v) { return kCleanup.name(v); }
const char* bigDotsModeName(BigDotsMode v) { return kBigDots.name(v); }

}  // namespace kp
