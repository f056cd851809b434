// The simulated shirt's fabric: a height field (body volume, gentle waves, 24 folds) over the
// silhouette, lit by a key and a fill light with ambient occlusion, giving a shadow map (multiplied
// over the shirt) and a light map (screened). Computed at 1.25 pixels per world unit (1250 × 1375).
// Decisions the drawing leaves open, fixed here:
// - the wave generator's draws come after each state update (r = new state / 2^32);
// - waves are evaluated at fabric-pixel coordinates, fold control points and σ are world units
//   (σ in pixels = 1.25 σ), and each fold point is displaced by 5 W in world units;
// - a fold is sampled at n = max(6, ceil(length / step)) points u = (i + 0.5) / n with step
//   max(1, 0.35 σ) pixels (the actual step is length / n); each adds a separable Gaussian of width σ
//   cut off at 3σ;
// - negative dot products with a light count as 0; outside the silhouette the shadow map is 255 and
//   the light map 0.
#pragma once
#include <cstdint>
#include <vector>

namespace kp {

struct FabricMaps {
  double scale = 1.25;
  int32_t w = 0, h = 0;
  std::vector<uint8_t> shadow, light;  // w × h grey values each
};

[[nodiscard]] FabricMaps computeFabric(double scale = 1.25);

}  // namespace kp
