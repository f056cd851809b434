// The SVG of a plan. Dot plans are fully vector: one line of text, user units of 0.1 mm
// (hundredths of a centimetre), one path for a single ink or one path per dot. Numbers are
// rounded to two decimals, halves upwards, from the dots' stored float values (a float times
// 10^4 is exact in a double, so the rounding is decided on the exact value), and written in their
// shortest form; minus zero is written 0. Colours are written from parsed bytes, never from text.
// The "black" plan embeds its raster as a PNG data URL; the "original" plan (no halftone) has no SVG.
#pragma once
#include <string>

#include "engine/halftone/plan.h"

namespace kp {

struct SvgResult {
  std::string svg;
  bool hybrid = false;  // embeds raster images
  std::string note;     // a sentence for the user
};

[[nodiscard]] SvgResult planToSvg(const HalftonePlan& plan);

// Appends v rounded to an integer (halves upwards) divided by 100, in shortest form ("12.5", "-3", "0").
void appendHundredths(std::string& out, double hundredths);

}  // namespace kp
