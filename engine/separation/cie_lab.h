// CIE 1976 L*a*b* (D65 white 0.95047, 1, 1.08883) from sRGB and the ΔE76 distance between two
// colours, with the engine's deterministic cube root so both builds pick the same nearest inks.
// `labOfKey6` caches the Lab of every 6-bit-per-channel colour key (262,144 entries, built once):
// the separation's per-pixel tables are indexed by that key.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "engine/core/color.h"

namespace kp {

struct Lab {
  double L = 0, a = 0, b = 0;
  bool operator==(const Lab&) const = default;
};

[[nodiscard]] Lab toLab(Rgb8 c);
[[nodiscard]] Lab toLab(double r, double g, double b);  // channels 0..255, not rounded
[[nodiscard]] double deltaE(const Lab& p, const Lab& q);
[[nodiscard]] double deltaE2(const Lab& p, const Lab& q);  // squared

inline constexpr int32_t kKey6Count = 1 << 18;
[[nodiscard]] inline int32_t key6(uint8_t r, uint8_t g, uint8_t b) { return (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2); }
// L, a, b of the key's representative colour (v × 4 + 2 per channel), as floats.
[[nodiscard]] std::span<const std::array<float, 3>> labOfKey6();

}  // namespace kp
