/*
 * Turns an art size and requested DPI into pixel dimensions within the browser or desktop budget.
 * It then paints a plan for print, either whole into one raster or band by band into a PNG stream.
 * Both paths paint through the same print view: dpi / 2.54 px per cm, with the art's edges on
 * whole pixels.
 */
#include "engine/halftone/export.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/error.h"
#include "engine/encode/png_writer.h"
#include "engine/halftone/paint.h"

namespace kp {

ExportSize exportSize(double widthCm, double heightCm, double requestedDpi, ExportBudget budget) {
  // The negated comparisons also reject NaN.
  if (!(widthCm > 0) || !(heightCm > 0) || !(requestedDpi > 0)) throw UserError("Tamanho de impressão inválido.");
  const double wI = widthCm / 2.54, hI = heightCm / 2.54;
  // For example, 100 × 100 cm in the browser is 39.37 in a side, giving min(16384 / 39.37, 4096 /
  // 39.37), which floors to 104 DPI.
  const double largest =
      budget == ExportBudget::browser
          ? std::floor(std::min(kMaxExportSide / std::max(wI, hI), std::sqrt(kMaxExportPixels / (wI * hI))))
          : std::floor(std::min({kMaxDesktopDpi, kMaxDesktopWidthPx / wI, kMaxDesktopHeightPx / hI}));
  ExportSize s;
  s.limited = requestedDpi > largest;
  const double dpi = std::min(requestedDpi, largest);
  // Below 1 DPI the art exceeds the bounds even at the coarsest whole DPI.
  if (dpi < 1) throw UserError("A arte é grande demais para exportar como PNG.");
  s.dpi = static_cast<int32_t>(dpi);
  // Rounds half up, with at least 1 px: 25 cm at 300 DPI is 2952.76 px, which becomes 2953.
  s.widthPx = std::max<int32_t>(1, static_cast<int32_t>(std::floor(wI * dpi + 0.5)));
  s.heightPx = std::max<int32_t>(1, static_cast<int32_t>(std::floor(hI * dpi + 0.5)));
  return s;
}

std::string exportSizeJson(const ExportSize& s) {
  return "{\"dpi\":" + std::to_string(s.dpi) + ",\"limited\":" + (s.limited ? "true" : "false") +
         ",\"widthPx\":" + std::to_string(s.widthPx) + ",\"heightPx\":" + std::to_string(s.heightPx) + "}";
}

namespace {
PaintView printView(const ExportSize& size) {
  PaintView v;
  v.scale = size.dpi / 2.54;
  v.width = size.widthPx;
  v.height = size.heightPx;
  // exact makes the painter group layered dots by 6 bits per channel instead of 5. wholePixelArt
  // snaps the art's edges to whole pixels, so an opaque picture reaches the last column and row.
  v.exact = true;
  v.wholePixelArt = true;
  return v;
}
}  // namespace

Raster renderForPrint(const HalftonePlan& plan, const ExportSize& size) {
  Raster out(size.widthPx, size.heightPx);
  paintPlan(plan, printView(size), {out.pixels.data(), out.width, out.height, int64_t{out.width} * 4, 0});
  return out;
}

PngStream printPngStream(const HalftonePlan& plan, const ExportSize& size, int32_t bandRows) {
  // The painter is shared so that the band callback, stored in the stream, keeps it alive. The
  // painter still reads `plan`.
  auto painter = std::make_shared<PlanPainter>(plan, printView(size), bandRows);
  const int32_t width = size.widthPx;
  return PngStream({.width = size.widthPx, .height = size.heightPx, .color = PngColor::rgba, .dpi = double(size.dpi)}, bandRows,
                   [painter, width](std::span<uint8_t> band, int32_t rows, int64_t first) {
                     // The painter takes first / bandRows as the band index, so bands must start
                     // at multiples of bandRows.
                     painter->paint({band.data(), width, rows, int64_t{width} * 4, first});
                   });
}

void writePrintPng(const HalftonePlan& plan, const ExportSize& size, const ByteSink& sink, int32_t bandRows) {
  PngStream stream = printPngStream(plan, size, bandRows);
  drainPng(stream, sink);
}

}  // namespace kp
