// The edge smoothing of a cut-out mask: a Gaussian blur (three box blurs, windows clipped at the
// picture's edges and averaged over the pixels inside) re-sharpened around 0.5; only pixels the blur
// moved by more than 0.02 change. Integer box sums on values × 256, so the result does not depend on
// summation order: the mask is processed in bands of rows with overlapping margins, in place, and
// any band split gives the same bytes (memory: a few hundred rows of ints, whatever the height).
#pragma once
#include <cstdint>
#include <vector>

namespace kp {

// Radii of the three box blurs approximating a Gaussian of `sigma` (none below 0.3).
[[nodiscard]] std::vector<int32_t> gaussianBoxRadii(double sigma);

// `mask` w × h, changed in place; nothing when sigma < 0.3.
void smoothMaskInPlace(std::vector<uint8_t>& mask, int32_t w, int32_t h, double sigma);

}  // namespace kp
