/*
 * Validates a raster and the print settings, then runs the passes in a fixed order: alpha counts,
 * background detection, edge pixels, ink mask, specks, thin details, and finally per-cell issues
 * and findings. The ink mask depends on the background chosen from the alpha counts. Edge, speck
 * and thin counting all add to one CellTable, so cellIssues runs only after all three.
 */
#include "engine/check/print_check.h"

#include <algorithm>
#include <cmath>

#include "engine/check/cell_grid.h"
#include "engine/check/check_findings.h"
#include "engine/check/edge_pixels.h"
#include "engine/check/ink_components.h"
#include "engine/check/ink_mask.h"
#include "engine/check/thin_details.h"
#include "engine/core/error.h"

namespace kp {

void validateCheck(RasterView image, const CheckParams& params) {
  // The buffer must reach the last pixel of the last row: stride × (h − 1) + w × 4 bytes. A 10 ×
  // 10 image at stride 40 needs 400 bytes, so 399 fail.
  const bool sizeOk = image.width >= 1 && image.height >= 1 && image.strideBytes >= int64_t{image.width} * 4 &&
                      static_cast<int64_t>(image.bytes.size()) >=
                          checkedMul(image.strideBytes, image.height - 1) + int64_t{image.width} * 4 &&
                      params.nativeW >= 1 && params.nativeH >= 1;
  if (!sizeOk) throw UserError("Não foi possível ler a imagem.");
  if (image.width > kMaxThinSide || image.height > kMaxThinSide)
    throw UserError("Imagem grande demais para o KolmiCheck: no máximo 16000 px de lado.");
  const bool inRange = params.widthCm > 0 && params.widthCm <= 1000 && params.minDetailMm > 0 && params.minDetailMm <= 5;
  // Comparisons with NaN are false, so a NaN width or detail fails inRange.
  if (!inRange)  // also refuses NaN
    throw UserError("Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm.");
}

CheckReport checkPrint(RasterView image, const CheckParams& params) {
  validateCheck(image, params);
  const int32_t w = image.width, h = image.height;
  const int64_t pixels = int64_t{w} * h;
  // Widths above 0 but under 0.1 cm are raised to 0.1.
  const double widthCm = std::max(0.1, params.widthCm), n = params.minDetailMm;
  // Size of one analysed pixel: 10 cm over 1000 px is 0.1 mm per pixel, or 0.01 mm² of area.
  const double mmPerPx = widthCm * 10 / w, pixelArea = mmPerPx * mmPerPx;

  CheckReport r;
  r.widthCm = widthCm;
  // The height follows the native aspect ratio, not the analysed raster's: 25 cm × 500 ÷ 1000 =
  // 12.5 cm.
  r.heightCm = widthCm * params.nativeH / params.nativeW;
  // DPI comes from the native width: 3000 px over 10 cm (3.937 in) gives about 762.
  r.effectiveDpi = params.nativeW / (widthCm / 2.54);
  // The width in cm at which the native pixels reach kDpiGood; with 1000 px the tests expect 8.5
  // cm.
  r.maxWidthCmAt300 = params.nativeW / kDpiGood * 2.54;
  r.vector = params.vector;

  const AlphaCounts alpha = countAlpha(image);
  const double percent = 100.0 / static_cast<double>(pixels);
  // Background detection is skipped whenever any pixel is not fully opaque, and the ink mask then
  // falls back to alpha.
  const std::optional<Rgb> background = alpha.hasTransparency() ? std::nullopt : solidBackground(image);
  r.transparency = {static_cast<double>(alpha.transparent) * percent, static_cast<double>(alpha.semi) * percent,
                    static_cast<double>(alpha.opaque) * percent, background.has_value()};

  const CellGrid grid = CellGrid::of(w, h);
  CellTable cells{};
  const EdgePixels edges = findEdgePixels(image, grid, cells);
  r.halo.fringePx = edges.fringe;
  // Share of the semi-transparent pixels that are fringe; 0 when there are none, so there is no
  // division by zero.
  r.halo.sharePct = alpha.semi > 0 ? static_cast<double>(edges.fringe) / static_cast<double>(alpha.semi) * 100 : 0;

  const InkMask mask = inkMask(image, background);
  // Speck limit in pixels is kSpeckMm2 over one pixel's area, never below 4. The tests expect 60
  // px at 0.01 mm² per pixel.
  const auto speckLimit = std::max<int64_t>(4, std::llround(kSpeckMm2 / pixelArea));
  r.residue = {edges.faint, countSpecks(mask, speckLimit, grid, cells).specks};

  // Half the minimum detail in pixels: 0.3 mm at 0.1 mm per pixel is 1.5 px.
  const double halfDetailPx = n / 2 / mmPerPx;  // J
  // Under 0.8 px the detail is not measured; at 0.25 mm per pixel, 0.3 mm gives 0.6 px.
  const bool measurable = halfDetailPx >= 0.8;
  int64_t thin = 0;
  // A fully transparent image has no ink to measure, so thin stays 0.
  if (measurable && alpha.transparent < pixels) {
    // No distance to paper reaches kMaxCoreDistance (they stay below 3 × (side ÷ 2 + 1)), so
    // clamping T there keeps the result: no core, all ink thin.
    const auto coreDistance = static_cast<int32_t>(std::min<long>(kMaxCoreDistance, std::lround(3 * halfDetailPx)));
    thin = countThinPixels(mask, coreDistance, grid, cells);
  }
  r.thin = {n, mmPerPx, measurable,
            mask.inkCount > 0 ? static_cast<double>(thin) / static_cast<double>(mask.inkCount) * 100 : 0};

  r.cells = cellIssues(cells, w, h);
  // Runs after cellIssues and every measurement, since the findings read the whole report.
  r.findings = checkFindings(r, {params.nativeW, pixels, alpha, mask.inkCount, thin});
  // worst is the highest severity among all findings.
  for (const CheckFinding& f : r.findings) r.worst = std::max(r.worst, f.severity);
  return r;
}

}  // namespace kp
