// Exports of engine.wasm for the halftone plan worker ("halftone-plano"). The worker registers a
// source once (the working image; it stays resident in module memory with its pyramid and, for the
// per-pixel modes, its analysis raster), then builds plans from settings JSON and paints them,
// writes their SVG or their print PNG. Sources and plans are named by small integer ids.
// Every export returns an int32 status: 0 = success, the result (when any) left in the result buffer
// (kp_result_ptr() >>> 0, kp_result_size(); copy it out, then kp_result_release()); 1 = failure, the
// Portuguese line in kp_error_message(). Input buffers are the caller's (malloc, copy in, free after).
// Pixels are RGBA, 8 bits per channel, straight alpha, rows packed (stride = 4 × width).
//
// int32 kp_halftone_resolve(const char* settingsJson, uint32 length, double heightCm)
//   Result (JSON): {"settings":{the record repaired: clamped, enums and colours normalised},
//   "removeColor","bigDots","protection","planKey","dotScreen":{…},"selective":{…},"blackOnly":{…}}.
//   Fails with "Ajustes do halftone inválidos." on malformed JSON.
//
// int32 kp_halftone_source_add(const uint8* rgba, int32 width, int32 height, int32 removeBackground,
//                              double tolerance)
//   Copies the working image, optionally removes a uniform border background, builds the pyramid.
//   Result (JSON): {"sid":n,"background":{"removed":bool,"color":"#rrggbb"|null,"reason":"…"}}.
// int32 kp_halftone_source_analysis(int32 sid, const uint8* rgba, int32 width, int32 height)
//   Replaces the source's analysis raster with the caller's pixels (a high-resolution re-read of the
//   artwork made for export), after the same background removal the source was registered with.
//   Plans built afterwards in the per-pixel modes ("black", "original") use it; plans already built
//   keep theirs. Fails with "A imagem de origem não está no worker." for an unknown sid and with
//   "Tamanho de imagem inválido." for bad sizes. No result.
// int32 kp_halftone_source_drop(int32 sid)            Forgets the source (unknown ids are ignored).
//
// int32 kp_halftone_plan_build(int32 sid, const char* settingsJson, uint32 length, double heightCm)
//   Result (JSON): {"pid":n,"kind","widthCm","heightCm","cellCm","dotCount","minDotMm",
//   "isolatedRemoved","analysis":{w,h}|null,"stats":{…}|null,"histogram":[64 counts]|null}. Fails with "A imagem de origem não
//   está no worker." for an unknown sid, with the dot budget message for a screen too large, and with
//   the message of a mode not available here.
// int32 kp_halftone_plan_release(int32 pid)          Frees the plan (unknown ids are ignored).
//
// int32 kp_halftone_plan_paint(int32 pid, uint8* rgba, int32 width, int32 height, double scale,
//                              double offsetX, double offsetY, int32 cull, double cullX0,
//                              double cullY0, double cullX1, double cullY1, int32 exact)
//   Paints the plan source-over into the caller's buffer (width × height × 4 bytes; clear it first
//   for a transparent background): device pixel = (cm − offset) × scale; cull = 1 limits the drawing
//   to the rectangle (cm). No result.
//
// int32 kp_halftone_plan_diagnostic(int32 pid)
//   Result: the plan's mask as colours (removed, transition, solid; transparent outside the art),
//   RGBA at the plan's analysis size. A plan of dots alone has none: it fails with its message.
//
// int32 kp_halftone_plan_svg(int32 pid)
//   Result (UTF-8): a first line of JSON {"hybrid":bool,"note":"…"}, a line feed, then the SVG text.
//   An "original" plan (no halftone) has no SVG: it fails with its message.
//
// int32 kp_halftone_export_size(double widthCm, double heightCm, double dpi, int32 desktop)
//   Result (JSON): {"dpi":n,"limited":bool,"widthPx":n,"heightPx":n}. desktop = 0 (or left out):
//   the plain browser's 16-megapixel budget; 1: the desktop's limits (up to 1200 DPI).
//
// int32 kp_halftone_print_png(int32 pid, double dpi, int32 desktop)
//   The print PNG of the plan at the export size for `dpi` (the limits, as above, may lower it), with
//   its pHYs chunk. Result: the PNG bytes. The raster is painted and encoded band by band.
//
// int32 kp_halftone_print_stream(int32 pid, double dpi, int32 desktop)
//   The same file handed out a piece at a time (engine/wasm/print_stream.cpp); the stream keeps the
//   plan, so the plan and its source may be released at once. Result (JSON): {"stream":n,"size":{the
//   export size, as kp_halftone_export_size}}.
//
// int32 kp_halftone_dtf_test_png()
//   The DTF calibration file ("kolmipro-teste-dtf-alfa.png", 1200 × 800 px at 300 DPI). Result: PNG bytes.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/json.h"
#include "engine/halftone/dtf_test_file.h"
#include "engine/halftone/export.h"
#include "engine/halftone/paint.h"
#include "engine/halftone/plan.h"
#include "engine/halftone/resolve.h"
#include "engine/halftone/svg.h"
#include "engine/wasm/boundary.h"
#include "engine/wasm/print_stream.h"

namespace {

struct ResidentSource {
  kp::HalftoneSource source;
  kp::SourceOptions options;  // as registered: applied again to a replacing analysis
  kp::Raster analysis;        // built on the first per-pixel plan, or handed in for export
  kp::SignalCache signals;    // the selective difference signals of `analysis`
};

std::map<int32_t, std::unique_ptr<ResidentSource>> gSources;
std::map<int32_t, std::shared_ptr<kp::HalftonePlan>> gPlans;  // shared with the print streams painting them
int32_t gNextId = 1;

std::string_view text(const char* p, uint32_t length) { return p ? std::string_view(p, length) : std::string_view(); }

ResidentSource& source(int32_t sid) {
  const auto it = gSources.find(sid);
  if (it == gSources.end()) throw kp::UserError("A imagem de origem não está no worker.");
  return *it->second;
}

kp::RasterView pixels(const uint8_t* rgba, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || rgba == nullptr) throw kp::UserError("Tamanho de imagem inválido.");
  return {std::span<const uint8_t>(rgba, static_cast<size_t>(kp::Raster::byteSize(width, height))), width, height,
          int64_t{width} * 4};
}

const std::shared_ptr<kp::HalftonePlan>& sharedPlan(int32_t pid) {
  const auto it = gPlans.find(pid);
  if (it == gPlans.end()) throw kp::UserError("O plano do halftone não existe mais.");
  return it->second;
}

kp::HalftonePlan& plan(int32_t pid) { return *sharedPlan(pid); }

}  // namespace

KP_EXPORT int32_t kp_halftone_resolve(const char* json, uint32_t length, double heightCm) {
  return kp::wasm::guarded([&] {
    const kp::HalftoneSettings s = kp::parseHalftoneSettings(text(json, length));
    std::string resolved = kp::resolvedSettingsJson(s, heightCm);
    kp::wasm::setResult("{\"settings\":" + kp::halftoneSettingsToJson(s) + "," + resolved.substr(1));
  });
}

KP_EXPORT int32_t kp_halftone_source_add(const uint8_t* rgba, int32_t width, int32_t height, int32_t removeBackground,
                                         double tolerance) {
  return kp::wasm::guarded([&] {
    const kp::RasterView view = pixels(rgba, width, height);
    auto resident = std::make_unique<ResidentSource>();
    resident->options = {removeBackground != 0, tolerance};
    resident->source = kp::buildHalftoneSource(view, resident->options);
    const kp::BorderRemoval& bg = resident->source.background;
    std::string out = "{\"sid\":" + std::to_string(gNextId) + ",\"background\":{\"removed\":" +
                      (bg.removed ? "true" : "false") + ",\"color\":";
    if (bg.color) kp::appendJsonString(out, kp::toHex(*bg.color));
    else out += "null";
    out += ",\"reason\":";
    kp::appendJsonString(out, bg.reason);
    out += "}}";
    gSources[gNextId++] = std::move(resident);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_halftone_source_analysis(int32_t sid, const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    ResidentSource& r = source(sid);
    r.analysis = kp::prepareSourceImage(pixels(rgba, width, height), r.options);
    r.signals = {};
  });
}

KP_EXPORT int32_t kp_halftone_source_drop(int32_t sid) {
  return kp::wasm::guarded([&] { gSources.erase(sid); });
}

KP_EXPORT int32_t kp_halftone_plan_build(int32_t sid, const char* json, uint32_t length, double heightCm) {
  return kp::wasm::guarded([&] {
    ResidentSource& r = source(sid);
    const kp::HalftoneSettings s = kp::parseHalftoneSettings(text(json, length));
    const bool perPixel = s.processing != kp::Processing::mono && s.processing != kp::Processing::color;
    if (perPixel && r.analysis.width == 0) r.analysis = kp::buildAnalysisRaster(r.source);
    auto built = std::make_shared<kp::HalftonePlan>(kp::buildHalftonePlan(r.source, s, heightCm, r.analysis.view(), {}, &r.signals));
    const int32_t pid = gNextId++;
    kp::wasm::setResult("{\"pid\":" + std::to_string(pid) + "," + kp::planSummaryJson(*built).substr(1));
    gPlans[pid] = std::move(built);
  });
}

KP_EXPORT int32_t kp_halftone_plan_release(int32_t pid) {
  return kp::wasm::guarded([&] { gPlans.erase(pid); });
}

KP_EXPORT int32_t kp_halftone_plan_paint(int32_t pid, uint8_t* rgba, int32_t width, int32_t height, double scale,
                                         double offsetX, double offsetY, int32_t cull, double cullX0, double cullY0,
                                         double cullX1, double cullY1, int32_t exact) {
  return kp::wasm::guarded([&] {
    if (width < 1 || height < 1 || rgba == nullptr || !(scale > 0)) throw kp::UserError("Tamanho de imagem inválido.");
    (void)kp::Raster::byteSize(width, height);
    kp::PaintView view;
    view.scale = scale, view.offsetX = offsetX, view.offsetY = offsetY, view.width = width, view.height = height;
    if (cull) view.cull = kp::CullRect{cullX0, cullY0, cullX1, cullY1};
    view.exact = exact != 0;
    kp::paintPlan(plan(pid), view, {rgba, width, height, int64_t{width} * 4, 0});
  });
}

KP_EXPORT int32_t kp_halftone_plan_diagnostic(int32_t pid) {
  return kp::wasm::guarded([&] {
    const std::optional<kp::Raster> mask = kp::planDiagnostic(plan(pid));
    if (!mask) throw kp::UserError("Este halftone é só de pontos: não tem máscara.");
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(mask->pixels.data()), mask->pixels.size()));
  });
}

KP_EXPORT int32_t kp_halftone_plan_svg(int32_t pid) {
  return kp::wasm::guarded([&] {
    const kp::SvgResult svg = kp::planToSvg(plan(pid));
    std::string out = std::string("{\"hybrid\":") + (svg.hybrid ? "true" : "false") + ",\"note\":";
    kp::appendJsonString(out, svg.note);
    out += "}\n";
    out += svg.svg;
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_halftone_dtf_test_png() {
  return kp::wasm::guarded([&] {
    const std::vector<uint8_t> png = kp::dtfTestPng();
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  });
}

namespace {
kp::ExportBudget budgetOf(int32_t desktop) { return desktop ? kp::ExportBudget::desktop : kp::ExportBudget::browser; }
}  // namespace

KP_EXPORT int32_t kp_halftone_export_size(double widthCm, double heightCm, double dpi, int32_t desktop) {
  return kp::wasm::guarded([&] { kp::wasm::setResult(kp::exportSizeJson(kp::exportSize(widthCm, heightCm, dpi, budgetOf(desktop)))); });
}

KP_EXPORT int32_t kp_halftone_print_png(int32_t pid, double dpi, int32_t desktop) {
  return kp::wasm::guarded([&] {
    const kp::HalftonePlan& p = plan(pid);
    std::string png;
    kp::writePrintPng(p, kp::exportSize(p.widthCm, p.heightCm, dpi, budgetOf(desktop)),
                      [&](std::span<const uint8_t> bytes) { png.append(reinterpret_cast<const char*>(bytes.data()), bytes.size()); });
    kp::wasm::setResult(std::move(png));
  });
}

KP_EXPORT int32_t kp_halftone_print_stream(int32_t pid, double dpi, int32_t desktop) {
  return kp::wasm::guarded([&] {
    const std::shared_ptr<kp::HalftonePlan> p = sharedPlan(pid);
    const kp::ExportSize size = kp::exportSize(p->widthCm, p->heightCm, dpi, budgetOf(desktop));
    std::unique_ptr<kp::PngStream> stream(new kp::PngStream(kp::printPngStream(*p, size)));  // made in place: not movable
    const int32_t id = kp::wasm::openPrintStream(std::move(stream), p);
    kp::wasm::setResult("{\"stream\":" + std::to_string(id) + ",\"size\":" + kp::exportSizeJson(size) + "}");
  });
}
