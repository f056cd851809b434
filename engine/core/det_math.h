// Elementary functions computed from IEEE basic operations only (+ − × ÷ and sqrt, all correctly
// rounded everywhere), so the native and the wasm builds give the same bits. The C libraries of
// the two builds differ in the last bit for sin, cos, acos and cbrt, which would move a dot edge
// and break golden hashes. Accuracy: a few ulp over the domains stated (checked against libm in
// det_math_test.cpp). Each call is a short series (10 to 20 multiply-adds): keep it out of
// per-pixel loops unless its result is cached.
#pragma once

namespace kp::det {

[[nodiscard]] double sin(double x);   // |x| < 1e6
[[nodiscard]] double cos(double x);   // |x| < 1e6
[[nodiscard]] double atan(double x);
[[nodiscard]] double acos(double x);  // x in [−1, 1]
[[nodiscard]] double log(double x);   // x > 0 (0 gives −inf)
[[nodiscard]] double log2(double x);  // x > 0
[[nodiscard]] double exp(double x);
[[nodiscard]] double pow(double x, double y);  // x >= 0; 0^y is 0 for y > 0 and 1 for y == 0
[[nodiscard]] double cbrt(double x);

}  // namespace kp::det
