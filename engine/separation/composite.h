// The composite preview of a separation: the fabric, the white base (optional), then every visible
// channel in print order blended toward its ink colour by its mask. Opaque RGBA, the separation's size.
#pragma once
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct CompositeOptions {
  bool showBase = true;
  int32_t onlyChannel = -1;  // >= 0: just that channel (no base)
};

[[nodiscard]] Raster compositePreview(const SeparationResult& result, const SeparationDoc& doc, Rgb8 fabric,
                                      const CompositeOptions& options = {});

}  // namespace kp
