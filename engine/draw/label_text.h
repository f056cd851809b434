// One line of label text (film identification) rasterised from the bundled outline table of
// label_font_data.h through the path rasteriser, so both engine builds give the same pixels.
// UTF-8 in; characters the table lacks are drawn as "?" so a label never silently loses a letter.
// No kerning, no shaping: labels are short Latin lines.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/draw/surface.h"

namespace kp {

// Advance width of `text` at `pixelSize` pixels per em.
[[nodiscard]] double labelTextWidth(std::string_view text, double pixelSize);

// Source-over of `color` with the text's coverage; (x, baselineY) in the surface's virtual pixels.
void drawLabelText(const Surface& target, std::string_view text, double x, double baselineY, double pixelSize,
                   Rgba8 color);

// The text as a coverage bitmap (0..255 per pixel) of `width` × `height`, drawn from x = `left`
// and vertically centred on the capital height.
struct CoverageBitmap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> values;
};
[[nodiscard]] CoverageBitmap renderLabelLine(std::string_view text, double pixelSize, int32_t height, double left);

}  // namespace kp
