// A Portuguese name for an ink colour ("Vermelho", "Azul-petróleo", "Cinza escuro"…) from its
// CIE L*a*b* lightness, chroma and hue angle.
#pragma once
#include <string>

#include "engine/core/color.h"

namespace kp {

[[nodiscard]] std::string colorName(Rgb8 c);

}  // namespace kp
