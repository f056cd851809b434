/*
 * Turns recipe JSON into CutRecipe values and writes colour operations and border colours back as
 * JSON. Readers take a parsed JsonValue; the parse* wrappers parse text first with size and depth
 * limits. Numbers go through number(), which clamps, and string enums fall back to a default
 * unless they match exactly. sliceAiMasks and readCutRecipe walk the "ops" array in the same
 * order, so the n-th "ai" operation receives the n-th mask slice.
 */
#include "engine/cutout/recipe_json.h"

#include <algorithm>
#include <cmath>

#include "engine/core/checked.h"
#include "engine/core/error.h"

namespace kp {
namespace {

constexpr const char* kBadRecipe = "Receita de recorte inválida.";

// A missing or non-number member yields the fallback unclamped. A present number is clamped, so a
// tolerance of 150 with range 0..100 reads as 100.
double number(const JsonValue& o, std::string_view key, double fallback, double lo, double hi) {
  const JsonValue* v = o.find(key);
  return v && v->isNumber() ? std::clamp(v->number, lo, hi) : fallback;
}

NormPoint point(const JsonValue& v) {
  // A point must be an object, but its missing x or y reads as 0.
  if (!v.isObject()) throw UserError(kBadRecipe);
  return {number(v, "x", 0, 0, 1), number(v, "y", 0, 0, 1)};
}

std::optional<FaceBox> face(const JsonValue* v) {
  // A missing or malformed face box is not an error; the operation simply has no face.
  if (!v || !v->isObject()) return std::nullopt;
  return FaceBox{number(*v, "x0", 0, 0, 1), number(*v, "y0", 0, 0, 1), number(*v, "x1", 0, 0, 1),
                 number(*v, "y1", 0, 0, 1), number(*v, "score", 0, 0, 1)};
}

BrushStroke stroke(const JsonValue& v) {
  if (!v.isObject()) throw UserError(kBadRecipe);
  BrushStroke s;
  const JsonValue* mode = v.find("mode");
  // Any mode other than exactly "restore", including a missing one, erases.
  s.mode = mode && mode->isString() && mode->string == "restore" ? StrokeMode::restore : StrokeMode::erase;
  s.size = number(v, "size", s.size, 0, 4);
  s.hardness = number(v, "hardness", s.hardness, 0, 1);
  s.opacity = number(v, "opacity", s.opacity, 0, 1);
  if (const JsonValue* pts = v.find("pts"); pts && pts->type == JsonValue::Type::array)
    for (const JsonValue& p : pts->items) {
      if (!p.isNumber()) throw UserError(kBadRecipe);
      // Coordinates may lie slightly outside 0..1 and are clamped to -4..5. A non-number
      // coordinate rejects the whole recipe.
      s.pts.push_back(std::clamp(p.number, -4.0, 5.0));
    }
  // pts holds x, y pairs, so an odd count drops its last number: five numbers keep four.
  if (s.pts.size() % 2) s.pts.pop_back();
  return s;
}

}  // namespace

ColourOp readColourOp(const JsonValue& v) {
  if (!v.isObject()) throw UserError(kBadRecipe);
  ColourOp op;
  // When "hex" is missing or not a string, op.colour keeps its default.
  if (const JsonValue* hex = v.find("hex"); hex && hex->isString()) op.colour = parseHexColor(hex->string);
  // A "seed" that is present but not an object throws through point().
  if (const JsonValue* s = v.find("seed")) op.seed = point(*s);
  // A non-array "seeds" is ignored, but any non-object element in it throws.
  if (const JsonValue* s = v.find("seeds"); s && s->type == JsonValue::Type::array)
    for (const JsonValue& p : s->items) op.seeds.push_back(point(p));
  op.tolerance = number(v, "tolerance", op.tolerance, 0, 100);
  op.softness = number(v, "softness", op.softness, 0, 100);
  op.cleanup = number(v, "cleanup", op.cleanup, 0, 100);
  const JsonValue* mode = v.find("mode");
  // The mode defaults to connected unless it is exactly "global".
  op.mode = mode && mode->isString() && mode->string == "global" ? ColourMode::global : ColourMode::connected;
  return op;
}

CutRecipe parseCutRecipe(std::string_view json, std::span<const AiMaskBytes> masks) {
  // The text may be at most 16 MiB with nesting depth 8.
  return readCutRecipe(parseJson(json, kBadRecipe, {.maxBytes = 16 << 20, .maxDepth = 8}), masks);
}

std::vector<AiMaskBytes> sliceAiMasks(const JsonValue& recipe, std::span<const uint8_t> bytes) {
  std::vector<AiMaskBytes> out;
  // The offset is 64-bit because it sums w × h over every AI operation.
  uint64_t offset = 0;
  const JsonValue* ops = recipe.find("ops");
  if (!ops || ops->type != JsonValue::Type::array) return out;
  for (const JsonValue& op : ops->items) {
    const JsonValue* kind = op.find("kind");
    // Non-AI operations, and entries without a string kind, take no bytes. This keeps the slices
    // aligned with the order readCutRecipe consumes them.
    if (!kind || !kind->isString() || kind->string != "ai") continue;
    const JsonValue *w = op.find("w"), *h = op.find("h");
    // Each dimension must be a number from 1 to 8192. At 8192 × 8192 the product still fits in
    // int32.
    if (!w || !h || !w->isNumber() || !h->isNumber() || w->number < 1 || h->number < 1 || w->number > 8192 || h->number > 8192)
      throw UserError("Máscara da IA inválida.");
    // Fractional sizes truncate, so 10.7 becomes 10.
    const auto mw = static_cast<int32_t>(w->number), mh = static_cast<int32_t>(h->number);
    const uint64_t size = static_cast<uint64_t>(checkedMul(mw, mh));
    // Each mask takes w × h bytes, one per pixel. Bytes beyond the last mask are ignored.
    if (offset + size > bytes.size()) throw UserError("Máscara da IA inválida.");
    out.push_back({bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(size)), mw, mh});
    offset += size;
  }
  return out;
}

CutRecipe readCutRecipe(const JsonValue& root, std::span<const AiMaskBytes> masks) {
  if (!root.isObject()) throw UserError(kBadRecipe);
  CutRecipe r;
  // aiIndex counts the AI operations seen so far and selects the next mask.
  size_t aiIndex = 0;
  if (const JsonValue* ops = root.find("ops"); ops && ops->type == JsonValue::Type::array)
    for (const JsonValue& op : ops->items) {
      const JsonValue* kind = op.find("kind");
      // Unlike sliceAiMasks, which skips such entries, an operation without a string kind rejects
      // the recipe.
      if (!kind || !kind->isString()) throw UserError(kBadRecipe);
      if (kind->string == "color") {
        r.ops.push_back(readColourOp(op));
      } else if (kind->string == "ai") {
        // More AI operations than masks is an error. Surplus masks are ignored.
        if (aiIndex >= masks.size()) throw UserError(kBadRecipe);
        const AiMaskBytes& m = masks[aiIndex++];
        const JsonValue* matting = op.find("matting");
        // Matting is on only for a literal boolean true.
        r.ops.push_back(AiOp{{m.prob.begin(), m.prob.end()}, m.w, m.h, matting && matting->isBoolean() && matting->boolean,
                             face(op.find("face"))});
      } else {
        // Any kind other than "color" or "ai" rejects the recipe.
        throw UserError(kBadRecipe);
      }
    }
  // A non-array "strokes" is ignored. Each entry that is present must be an object, or stroke()
  // throws.
  if (const JsonValue* strokes = root.find("strokes"); strokes && strokes->type == JsonValue::Type::array)
    for (const JsonValue& s : strokes->items) r.strokes.push_back(stroke(s));
  if (const JsonValue* refine = root.find("refine"); refine && refine->isObject()) {
    RefineSettings& f = r.refine;
    f.smooth = number(*refine, "smooth", f.smooth, 0, 100);
    // Contract and expand are limited to 0..30 and the other settings to 0..100. A missing member
    // keeps the RefineSettings default.
    f.contract = number(*refine, "contract", f.contract, 0, 30);
    f.expand = number(*refine, "expand", f.expand, 0, 30);
    f.defringe = number(*refine, "defringe", f.defringe, 0, 100);
    f.strength = number(*refine, "strength", f.strength, 0, 100);
  }
  if (const JsonValue* e = root.find("enhance"); e && e->isObject()) {
    const JsonValue* contrast = e->find("contrast");
    // An "enhance" object sets enhance even when empty: denoise defaults to 50, and contrast is on
    // only for boolean true.
    r.enhance = EnhanceSettings{number(*e, "denoise", 50, 0, 100), contrast && contrast->isBoolean() && contrast->boolean};
  }
  return r;
}

NormRect parseNormRect(std::string_view json) {
  // A rectangle needs only a flat object, hence the 4096-byte and depth-2 limits.
  return readNormRect(parseJson(json, kBadRecipe, {.maxBytes = 4096, .maxDepth = 2}));
}

NormRect readNormRect(const JsonValue& v) {
  if (!v.isObject()) return {};
  NormRect f{number(v, "x", 0, 0, 1), number(v, "y", 0, 0, 1), number(v, "w", 1, 0, 1), number(v, "h", 1, 0, 1)};
  // A zero width or height, for example "w": 0, falls back to the default rectangle.
  if (f.w <= 0 || f.h <= 0) return {};
  return f;
}

namespace {

void appendPoint(std::string& out, const NormPoint& p) {
  JsonObjectWriter o(out);
  o.num("x", p.x);
  o.num("y", p.y);
}

}  // namespace

void appendColourOpJson(std::string& out, const ColourOp& op) {
  JsonObjectWriter o(out);
  o.str("kind", "color");
  // With no colour the hex is written as an empty string.
  o.str("hex", op.colour ? toHex(*op.colour) : "");
  // The seed is always written; "seeds" appears only when non-empty.
  appendPoint(o.key("seed"), op.seed);
  if (!op.seeds.empty()) {
    // key() returns the output string so the array can be appended raw.
    std::string& seeds = o.key("seeds");
    seeds.push_back('[');
    for (size_t i = 0; i < op.seeds.size(); ++i) {
      if (i) seeds.push_back(',');
      appendPoint(seeds, op.seeds[i]);
    }
    seeds.push_back(']');
  }
  o.num("tolerance", op.tolerance);
  o.num("softness", op.softness);
  o.num("cleanup", op.cleanup);
  o.str("mode", op.mode == ColourMode::global ? "global" : "connected");
}

std::string borderColourJson(const std::optional<BorderColour>& border) {
  // A missing border colour is written as the bare text null.
  if (!border) return "null";
  std::string out;
  {
    JsonObjectWriter o(out);
    o.str("hex", toHex(border->colour));
    o.num("tolerance", border->tolerance);
    std::string& seeds = o.key("seeds");
    seeds.push_back('[');
    for (size_t i = 0; i < border->seeds.size(); ++i) {
      if (i) seeds.push_back(',');
      appendPoint(seeds, border->seeds[i]);
    }
    seeds.push_back(']');
    o.num("confidence", border->confidence);
  }
  return out;
}

}  // namespace kp
