// Rewriting of traced path data: folding a translation into absolute coordinates, and the compact
// relative form of the normaliser ("M" then "l", "c" and "z" with two-decimal numbers, collinear
// lines merged, flat curves turned into lines). Each relative step is measured from the point a
// reader reconstructs from the text already written, so rounding never accumulates along a path.
#pragma once
#include <string>
#include <string_view>

namespace kp {

// Adds (tx, ty) to every absolute coordinate (and to a leading "m", which is absolute too); every
// command is rewritten as its letter and its arguments joined by ",". Throws UserError
// "caminho ilegível" when a number comes before the first command or the data cannot be read.
[[nodiscard]] std::string applyOffset(std::string_view d, double tx, double ty);

// The compact form; data using other commands than M, L, H, V, C, S, Z (either case), or that
// cannot be read, is returned unchanged.
[[nodiscard]] std::string compactPath(std::string_view d);

}  // namespace kp
