// What the image worker's exports hand back: the header probe as JSON, and a reduced image with its
// pyramid packed into one buffer (a length-prefixed JSON table, then each level's pixels).
#pragma once
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/imaging/image_header.h"

namespace kp {

// {"format":"png","width":W,"height":H}, or {"needBytes":N} when more of the file is needed; a JPEG
// turned by its EXIF tag adds "orientation" (2..8). Throws the decode-budget error for a header above
// kMaxDecodePixels.
[[nodiscard]] std::string headerProbeToJson(const HeaderProbe& probe, int32_t orientation = 1);

// [uint32 LE J][J bytes of JSON {"width","height","levels":[{"w","h","offset","size"}]}][pixels…],
// each level's pixels at its offset (from the buffer start, a multiple of 16), w × h × 4 bytes. A
// native size above 0 is added as "native":{"w","h"} (an image whose size the caller cannot know).
[[nodiscard]] std::string packLevels(const std::vector<Raster>& levels, int32_t nativeWidth = 0, int32_t nativeHeight = 0);

}  // namespace kp
