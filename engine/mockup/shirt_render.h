// The simulated shirt drawn by itself (no art): the silhouette in the shirt colour, its collar
// opening, the fabric's light map screened and shadow map multiplied, the grey noise and knit
// texture in overlay, then the seams and collar rib. Outside the silhouette the image is transparent.
// This is the garment image of the shipped "render" entries and of `kolmipro camiseta`.
#pragma once
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/mockup/fabric.h"

namespace kp {

// Where the shirt sits in the picture's world: shirt point (x, y) is drawn at (k x + dx, k y + dy).
struct ShirtFrame {
  double k = 1, dx = 0, dy = 0;
};

// The frame of the standard garment images: the shirt shrunk so that its chest (612 units) is 524.92
// units and its collar's lowest point (500, 205) lands on (500, 140.5).
[[nodiscard]] ShirtFrame standardGarmentFrame();

// A picture of the 1000 × 1100 world `widthPx` pixels wide (height round(1.1 × widthPx)) with the
// shirt in `frame`; `fabric` from computeFabric().
[[nodiscard]] Raster renderSimulatedShirt(Rgb8 colour, int32_t widthPx, const FabricMaps& fabric, ShirtFrame frame = {});

// Alpha of the knit texture at `pixelsPerUnit` (0 when it is not drawn).
[[nodiscard]] double knitAlpha(double pixelsPerUnit);

}  // namespace kp
