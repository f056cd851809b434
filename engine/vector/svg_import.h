// SVG import: any SVG file from outside becomes a vector document of path objects. Paths and the
// basic shapes are kept with their inherited colours, opacities, strokes and transforms; text,
// images, references, scripts, styles, HTML, media, clipping, masks, filters and patterns are
// dropped (counted by reason), gradients become their first stop's colour. A gradient fill is also
// kept whole in the document's `gradients` for drawing (bounded in count and stops); the editor and
// the writer use the flat colour, so writing the document back out gives an SVG of `path` elements
// only. Cost: one pass to read, one to walk.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/vector/vector_document.h"

namespace kp {

struct SvgImportLimits {
  int64_t maxObjects = 60000;
  int64_t maxTransformChars = 2048;  // a longer combined transform list skips the element
};

// Throws UserError with the Portuguese message when the file cannot be imported.
[[nodiscard]] SvgImportResult importSvg(std::string_view text, const SvgImportLimits& limits = {});

}  // namespace kp
