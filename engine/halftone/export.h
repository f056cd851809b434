// Print output of a plan: the export size (at most 16384 px on a side and 16,777,216 px in all),
// the print raster (the plan painted at dpi / 2.54 pixels per cm, transparent background), the
// same streamed band by band into a PNG with its resolution chunk (setting the chunk on other PNG
// bytes is encode/png_dpi.h). Streaming keeps memory to one band (64 rows) whatever the size.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/encode/byte_sink.h"
#include "engine/halftone/plan.h"

namespace kp {

struct ExportSize {
  int32_t dpi = 0;
  bool limited = false;  // the requested dpi was lowered to fit the limits
  int32_t widthPx = 0, heightPx = 0;
  bool operator==(const ExportSize&) const = default;
};

inline constexpr double kMaxExportSide = 16384;
inline constexpr double kMaxExportPixels = 16777216;

[[nodiscard]] ExportSize exportSize(double widthCm, double heightCm, double requestedDpi);
[[nodiscard]] std::string exportSizeJson(const ExportSize& size);

[[nodiscard]] Raster renderForPrint(const HalftonePlan& plan, const ExportSize& size);

// The print raster as PNG bytes (RGBA, pHYs = the export dpi), produced band by band.
void writePrintPng(const HalftonePlan& plan, const ExportSize& size, const ByteSink& sink, int32_t bandRows = 64);

}  // namespace kp
