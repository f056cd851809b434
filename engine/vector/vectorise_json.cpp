/*
 * Reads and writes the vectoriser's JSON records: the image analysis, the user's settings, the
 * plan in both directions, and the result. The readers clamp every number to a range and replace
 * unknown strings with defaults, so only text that parseJson rejects reports an error. The plan's
 * writer and reader share member names, and contour lengths go through writeContour and
 * readContour. The pipeline read back is mono only when a "mono" object is present.
 */
#include "engine/vector/vectorise_json.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json.h"

namespace kp {
namespace {

constexpr const char* kBadRecord = "Ajustes de vetorização ilegíveis.";

// A missing or non-numeric member gives nullopt so the caller keeps its default; otherwise the
// value is clamped.
std::optional<double> optionalNumber(const JsonValue& v, std::string_view name, double lo, double hi) {
  const JsonValue* m = v.find(name);
  if (!m || !m->isNumber()) return std::nullopt;
  return std::clamp(m->number, lo, hi);
}

bool oneOf(const std::string& s, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* x) { return s == x; });
}

Rgb8 rgbFrom(const JsonValue* v) {
  Rgb8 c;
  if (!v || v->type != JsonValue::Type::array || v->items.size() != 3) return c;
  auto byte = [](const JsonValue& x) { return static_cast<uint8_t>(x.isNumber() ? std::clamp(std::floor(x.number + 0.5), 0.0, 255.0) : 0); };
  return {byte(v->items[0]), byte(v->items[1]), byte(v->items[2])};
}

// Each member's current value is the fallback, so absent members leave the plan's defaults in
// place.
void readContour(const JsonValue& v, ContourParams& c) {
  c.epsilon = clampedNumber(&v, "epsilon", c.epsilon, 0.05, 20);
  c.alphaMax = clampedNumber(&v, "alphaMax", c.alphaMax, 0, 2);
  c.mergeTol = clampedNumber(&v, "mergeTol", c.mergeTol, 0.01, 20);
  c.minEdge = clampedNumber(&v, "minEdge", c.minEdge, 0, 50);
  c.minTurn = clampedNumber(&v, "minTurn", c.minTurn, 0, 3.141592653589793);
  c.speck = clampedNumber(&v, "speck", c.speck, 0, 100);
}

void writeContour(JsonObjectWriter& o, const ContourParams& c) {
  o.num("epsilon", c.epsilon);
  o.num("alphaMax", c.alphaMax);
  o.num("mergeTol", c.mergeTol);
  o.num("minEdge", c.minEdge);
  o.num("minTurn", c.minTurn);
  o.num("speck", c.speck);
}

}  // namespace

ImageAnalysis vectoriseAnalysisFromJson(std::string_view text) {
  const JsonValue v = parseJson(text, "Análise da imagem ilegível.", {8 << 20, 16});
  ImageAnalysis a;
  a.width = static_cast<int32_t>(clampedNumber(&v, "width", 1, 1, 1 << 20));
  a.height = static_cast<int32_t>(clampedNumber(&v, "height", 1, 1, 1 << 20));
  if (const JsonValue* p = v.find("palette"); p && p->type == JsonValue::Type::array)
    for (const JsonValue& c : p->items) {
      const Rgb8 rgb = rgbFrom(c.find("rgb"));
      a.palette.push_back({{rgb.r, rgb.g, rgb.b}, clampedNumber(&c, "share", 0, 0, 1)});
      // At most 256 palette entries are kept; the rest are ignored.
      if (a.palette.size() == 256) break;
    }
  a.paletteCoverage = clampedNumber(&v, "paletteCoverage", 1, 0, 1);
  a.tightShare = clampedNumber(&v, "tightShare", 1, 0, 1);
  a.blockSize = static_cast<int32_t>(clampedNumber(&v, "blockSize", 1, 1, 12));
  if (const JsonValue* f = v.find("fakeBackground"); f && f->isObject())
    a.fakeBackground = FakeBackground{static_cast<int32_t>(clampedNumber(f, "light", 255, 0, 255)),
                                      static_cast<int32_t>(clampedNumber(f, "dark", 204, 0, 255)),
                                      static_cast<int32_t>(clampedNumber(f, "size", 8, 1, 4096))};
  const std::string suggested = stringOr(&v, "suggested", "illustration");
  // Any suggestion other than "logo" or "photo" becomes illustration.
  a.suggested = suggested == "logo" ? ArtworkKind::logo : suggested == "photo" ? ArtworkKind::photo : ArtworkKind::illustration;
  a.reason = stringOr(&v, "reason", "");
  return a;
}

VectoriseSettings vectoriseSettingsFromJson(std::string_view text) {
  const JsonValue v = parseJson(text, kBadRecord);
  VectoriseSettings s;
  s.kind = stringOr(&v, "kind", "auto");
  // Unknown kinds and qualities fall back to "auto" and "balanced" rather than failing.
  if (!oneOf(s.kind, {"auto", "logo", "illustration", "detailed", "photo"})) s.kind = "auto";
  s.quality = stringOr(&v, "quality", "balanced");
  if (!oneOf(s.quality, {"fast", "balanced", "detailed"})) s.quality = "balanced";
  if (const JsonValue* a = v.find("advanced"); a && a->isObject()) {
    // A maxColors value rounding below 1 is ignored, and 7.6 becomes 8. A negative smoothing value
    // is likewise ignored.
    if (const auto n = optionalNumber(*a, "maxColors", 0, 256); n && *n >= 1) s.advanced.maxColors = static_cast<int32_t>(std::lround(*n));
    if (const auto n = optionalNumber(*a, "speckle", 1, 30)) s.advanced.speckle = *n;
    if (const auto n = optionalNumber(*a, "smoothing", -1, 3); n && *n >= 0) s.advanced.smoothing = *n;
    if (const auto n = optionalNumber(*a, "corners", 20, 150)) s.advanced.corners = *n;
    const std::string layering = stringOr(a, "layering", "");
    if (layering == "stacked" || layering == "cutout")
      s.advanced.layering = layering == "cutout" ? Layering::cutout : Layering::stacked;
  }
  if (const JsonValue* m = v.find("mono"); m && m->isObject()) {
    const std::string color = stringOr(m, "color", "");
    // The colour must be '#' plus six characters that parseHexColor accepts; "part": "fill" sets
    // fillOnly.
    if (color.size() == 7 && color[0] == '#')
      if (const auto rgb = parseHexColor(color)) s.mono = VectoriseMono{*rgb, stringOr(m, "part", "all") == "fill"};
  }
  // Only exactly 0, 1 or 2 is accepted; 1.5 or 3 leaves the default.
  if (const JsonValue* m = v.find("smooth"); m && m->isNumber() && (m->number == 0 || m->number == 1 || m->number == 2))
    s.smooth = static_cast<int32_t>(m->number);
  return s;
}

std::string vectorisePlanToJson(const VectorisePlan& plan) {
  std::string out;
  {
    JsonObjectWriter o(out);
    o.str("kind", plan.kind);
    o.str("quality", plan.quality);
    // Any pipeline other than mono and flat is written as "engine".
    o.str("pipeline", plan.pipeline == Pipeline::mono ? "mono" : plan.pipeline == Pipeline::flat ? "flat" : "engine");
    o.num("workWidth", plan.workWidth);
    o.num("workHeight", plan.workHeight);
    o.num("scale", plan.scale);
    {
      JsonObjectWriter opt(o.key("options"));
      // The engine options go out only for the engine pipeline. maxColors goes out for flat and
      // engine, and simplify only when positive.
      if (plan.pipeline == Pipeline::engine) {
        opt.str("clustering", "color-cluster");
        opt.str("hierarchical", plan.options.layering == Layering::cutout ? "cutout" : "stacked");
        opt.str("mode", "spline");
        opt.num("filterSpeckle", plan.options.filterSpeckle);
        opt.num("cornerThreshold", plan.options.cornerThreshold);
        opt.num("colorPrecision", plan.options.colorPrecision);
      }
      if (plan.pipeline != Pipeline::mono) opt.num("maxColors", plan.options.maxColors);
      if (plan.pipeline == Pipeline::engine) {
        if (plan.options.simplify > 0) opt.num("simplify", plan.options.simplify);
        opt.num("optimize", 2);
      }
    }
    // Notes are written as a JSON array of strings.
    std::string& notes = o.key("notes");
    notes += '[';
    for (size_t i = 0; i < plan.notes.size(); ++i) {
      if (i) notes += ',';
      appendJsonString(notes, plan.notes[i]);
    }
    notes += ']';
    // The mono colour is written as an [r,g,b] array, the shape rgbFrom reads back. Flat writes
    // only its contour, and the engine pipeline writes neither.
    if (plan.pipeline == Pipeline::mono && plan.mono) {
      JsonObjectWriter m(o.key("mono"));
      const Rgb8 c = plan.mono->color;
      m.key("color") += "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
      m.str("part", plan.mono->fillOnly ? "fill" : "all");
      m.num("blur", plan.contour.blur);
      writeContour(m, plan.contour);
    } else if (plan.pipeline == Pipeline::flat) {
      JsonObjectWriter c(o.key("contour"));
      writeContour(c, plan.contour);
    }
  }
  return out;
}

VectorisePlan vectorisePlanFromJson(std::string_view text) {
  const JsonValue v = parseJson(text, kBadRecord);
  VectorisePlan p;
  p.kind = stringOr(&v, "kind", "logo");
  p.quality = stringOr(&v, "quality", "balanced");
  const std::string pipeline = stringOr(&v, "pipeline", "engine");
  // A "mono" pipeline name reads as engine here; the mono pipeline comes only from the "mono"
  // object below.
  p.pipeline = pipeline == "flat" ? Pipeline::flat : Pipeline::engine;
  p.workWidth = static_cast<int32_t>(clampedNumber(&v, "workWidth", 1, 1, 8192));
  p.workHeight = static_cast<int32_t>(clampedNumber(&v, "workHeight", 1, 1, 8192));
  p.scale = clampedNumber(&v, "scale", 1, 1.0 / 4096, 64);
  if (const JsonValue* o = v.find("options"); o && o->isObject()) {
    // Without an "options" object, the plan's own defaults stand.
    p.options.layering = stringOr(o, "hierarchical", "stacked") == "cutout" ? Layering::cutout : Layering::stacked;
    p.options.filterSpeckle = static_cast<int32_t>(clampedNumber(o, "filterSpeckle", 4, 1, 256));
    p.options.cornerThreshold = clampedNumber(o, "cornerThreshold", 60, 0, 180);
    p.options.colorPrecision = static_cast<int32_t>(clampedNumber(o, "colorPrecision", 6, 1, 8));
    p.options.maxColors = static_cast<int32_t>(clampedNumber(o, "maxColors", 16, 1, 256));
    p.options.simplify = clampedNumber(o, "simplify", 0, 0, 10);
  }
  if (const JsonValue* n = v.find("notes"); n && n->type == JsonValue::Type::array)
    for (const JsonValue& note : n->items)
      if (note.isString()) p.notes.push_back(note.string);
  if (const JsonValue* m = v.find("mono"); m && m->isObject()) {
    // A "mono" object forces the mono pipeline whatever "pipeline" said, and its contour takes
    // precedence over any "contour" object.
    p.pipeline = Pipeline::mono;
    p.mono = VectoriseMono{rgbFrom(m->find("color")), stringOr(m, "part", "all") == "fill"};
    readContour(*m, p.contour);
    p.contour.blur = clampedNumber(m, "blur", 0, 0, 10);
  } else if (const JsonValue* c = v.find("contour"); c && c->isObject()) {
    readContour(*c, p.contour);
  }
  return p;
}

// The reported working size is that of the input the job's pipeline actually filled.
std::string vectoriseResultJson(const NormalisedSvg& result, const VectoriseJob& job) {
  std::string out;
  {
    JsonObjectWriter o(out);
    o.str("svg", result.svg);
    {
      JsonObjectWriter s(o.key("stats"));
      s.num("paths", static_cast<double>(result.stats.paths));
      s.num("colors", static_cast<double>(result.stats.colors));
      s.num("commands", static_cast<double>(result.stats.commands));
      s.num("bytes", static_cast<double>(result.stats.bytes));
      s.num("viewWidth", result.stats.viewWidth);
      s.num("viewHeight", result.stats.viewHeight);
    }
    o.num("workWidth", job.workWidth());
    o.num("workHeight", job.workHeight());
  }
  return out;
}

}  // namespace kp
