// Print output of a plan: the export size (in a plain browser at most 16384 px on a side and
// 16,777,216 px in all, what its canvas can hold; on the desktop, where nothing but the streamed
// bands is ever held, the asked DPI up to 1200 with only the PNG's own bounds), the print raster (the plan painted at dpi / 2.54 pixels per cm, transparent background), the
// same streamed band by band into a PNG with its resolution chunk (setting the chunk on other PNG
// bytes is encode/png_dpi.h). Streaming keeps memory to one band (64 rows) whatever the size.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/encode/byte_sink.h"
#include "engine/encode/png_stream.h"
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
// The desktop's bounds: the DPI, the row (one band of 64 rows of this width is 16 MiB) and the length
// (22 m at 1200 DPI).
inline constexpr double kMaxDesktopDpi = 1200;
inline constexpr double kMaxDesktopWidthPx = 65536;
inline constexpr double kMaxDesktopHeightPx = 1048576;

enum class ExportBudget : uint8_t { browser, desktop };

[[nodiscard]] ExportSize exportSize(double widthCm, double heightCm, double requestedDpi, ExportBudget budget = ExportBudget::browser);
[[nodiscard]] std::string exportSizeJson(const ExportSize& size);

[[nodiscard]] Raster renderForPrint(const HalftonePlan& plan, const ExportSize& size);

// The print raster as PNG bytes (RGBA, pHYs = the export dpi), produced band by band: handed out a
// piece at a time by the stream (which reads `plan`: it must outlive the stream), or all to `sink`.
[[nodiscard]] PngStream printPngStream(const HalftonePlan& plan, const ExportSize& size, int32_t bandRows = 64);
void writePrintPng(const HalftonePlan& plan, const ExportSize& size, const ByteSink& sink, int32_t bandRows = 64);

}  // namespace kp
