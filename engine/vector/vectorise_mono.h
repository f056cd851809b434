// The single-colour pipeline's coverage map: everything that is not background (the alpha channel
// when the image has real transparency, else the difference to the border colour), optionally
// without the thin outline of another colour around the art, resized to the working size and
// softened. The map is what the contour tracer reads at level 0.5.
#pragma once
#include "engine/core/raster.h"
#include "engine/vector/float_map.h"
#include "engine/vector/vectorise_plan.h"

namespace kp {

// Fails with the Portuguese line when the map has no ink, or ink almost everywhere.
[[nodiscard]] FloatMap monoCoverage(RasterView src, const VectorisePlan& plan);

}  // namespace kp
