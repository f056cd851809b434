#include "engine/halftone/export.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/encode/png_writer.h"
#include "engine/halftone/paint.h"

namespace kp {

ExportSize exportSize(double widthCm, double heightCm, double requestedDpi, ExportBudget budget) {
  if (!(widthCm > 0) || !(heightCm > 0) || !(requestedDpi > 0)) throw UserError("Tamanho de impressão inválido.");
  const double wI = widthCm / 2.54, hI = heightCm / 2.54;
  const double largest =
      budget == ExportBudget::browser
          ? std::floor(std::min(kMaxExportSide / std::max(wI, hI), std::sqrt(kMaxExportPixels / (wI * hI))))
          : std::floor(std::min({kMaxDesktopDpi, kMaxDesktopWidthPx / wI, kMaxDesktopHeightPx / hI}));
  ExportSize s;
  s.limited = requestedDpi > largest;
  const double dpi = std::min(requestedDpi, largest);
  if (dpi < 1) throw UserError("A arte é grande demais para exportar como PNG.");
  s.dpi = static_cast<int32_t>(dpi);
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

void writePrintPng(const HalftonePlan& plan, const ExportSize& size, const ByteSink& sink, int32_t bandRows) {
  PlanPainter painter(plan, printView(size), bandRows);
  PngWriter writer({.width = size.widthPx, .height = size.heightPx, .color = PngColor::rgba, .dpi = double(size.dpi)}, sink);
  std::vector<uint8_t> band(static_cast<size_t>(Raster::byteSize(size.widthPx, bandRows)));
  for (int64_t top = 0; top < size.heightPx; top += bandRows) {
    const int32_t rows = static_cast<int32_t>(std::min<int64_t>(bandRows, size.heightPx - top));
    std::fill(band.begin(), band.end(), 0);
    painter.paint({band.data(), size.widthPx, rows, int64_t{size.widthPx} * 4, top});
    writer.pushRows({std::span<const uint8_t>(band.data(), static_cast<size_t>(Raster::byteSize(size.widthPx, rows))), rows,
                     int64_t{size.widthPx} * 4});
  }
  writer.finish();
}

}  // namespace kp
