// The cut-out recipe and its parts read from the JSON text the interface sends (the same fields as
// its records). Strict on what it reads, forgiving on what it need not: numbers are clamped to their
// ranges, unknown members ignored. A colour operation whose "hex" is not a colour keeps its place but
// removes nothing (it is never read as black). AI masks travel as bytes beside the text: the n-th AI
// operation takes the n-th mask.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/cutout/border_colour.h"
#include "engine/cutout/cut_recipe.h"

namespace kp {

struct AiMaskBytes {
  std::span<const uint8_t> prob;
  int32_t w = 0, h = 0;
};

[[nodiscard]] CutRecipe parseCutRecipe(std::string_view json, std::span<const AiMaskBytes> masks = {});
[[nodiscard]] CutRecipe readCutRecipe(const JsonValue& recipe, std::span<const AiMaskBytes> masks = {});
// The AI operations' masks cut, in order, from `bytes` (each w × h of its operation, concatenated).
[[nodiscard]] std::vector<AiMaskBytes> sliceAiMasks(const JsonValue& recipe, std::span<const uint8_t> bytes);
[[nodiscard]] ColourOp readColourOp(const JsonValue& v);
[[nodiscard]] NormRect parseNormRect(std::string_view json);
[[nodiscard]] NormRect readNormRect(const JsonValue& v);  // not an object, or empty: the whole image

// The interface's colour operation record.
void appendColourOpJson(std::string& out, const ColourOp& op);

// {"hex": "#rrggbb", "tolerance": n, "seeds": [{"x", "y"}…], "confidence": c}, or "null".
[[nodiscard]] std::string borderColourJson(const std::optional<BorderColour>& border);

}  // namespace kp
