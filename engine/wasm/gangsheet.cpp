// Exports for the gang sheet workers ("gang-encaixe", "gang-otimizar") and its export. Records cross
// as JSON text (gang_json.h); every call returns 0 on success, else non-zero with kp_error_message().
//
//   int32_t kp_gang_analyse_art(const uint8_t* rgba, int32_t width, int32_t height, int32_t svg)
//     Result: the art's analysis {pxW, pxH, hasAlpha, solidBg, alphaBox, coverage, mask, fileDpi}.
//   int32_t kp_gang_default_size(const char* json, uint32_t length)     {art, roll} → {widthMm, heightMm}
//   int32_t kp_gang_signature(const char* json, uint32_t length)        {items, roll} → the signature text
//   int32_t kp_gang_arrange(const char* json, uint32_t length)          {items, roll, arts|null} → {layout, report}
//   int32_t kp_gang_optimise(const char* json, uint32_t length)
//     {items, roll, arts, attempts?, budgetMs?, seed?} → {layout, report}; budgetMs 0 = attempts only.
//   int32_t kp_gang_check(const char* json, uint32_t length)
//     {placements, items, roll, arts|null, baselineLengthMm?} → {lengthMm, problems, warnings, stats}
//
//   Export, one at a time: begin with the request, give each art (raster pixels or SVG text), run.
//   int32_t kp_gang_export_begin(const char* json, uint32_t length)
//     {placements, items, arts, roll, sheetLengthMm, area: "usable"|"media", splitMm?}
//   int32_t kp_gang_export_raster(const char* artId, uint32_t idLength, const uint8_t* rgba, int32_t width, int32_t height)
//   int32_t kp_gang_export_svg(const char* artId, uint32_t idLength, const char* svg, uint32_t length)
//   int32_t kp_gang_export_run()   Result: the file (PNG or ZIP). The session ends either way.
//   int32_t kp_gang_export_info()  Result: {fileName, zip, dpi, parts} of the last run.
#include <chrono>
#include <map>
#include <memory>

#include "engine/core/checked.h"
#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/art_analysis.h"
#include "engine/gangsheet/gang_json.h"
#include "engine/gangsheet/optimiser.h"
#include "engine/gangsheet/raster_painter.h"
#include "engine/gangsheet/sheet_checks.h"
#include "engine/gangsheet/sheet_export.h"
#include "engine/gangsheet/svg_painter.h"
#include "engine/vector/svg_import.h"
#include "engine/wasm/boundary.h"

namespace {

// Holds one export while it is open: the request read by kp_gang_export_begin and the painters
// handed in by kp_gang_export_raster and kp_gang_export_svg, keyed by art id. A second art sent
// under the same id replaces the first painter. The painters are shared pointers because the
// lookup given to exportSheet in kp_gang_export_run returns a copy of the pointer.
struct ExportSession {
  kp::GangExportRequest request;
  std::map<std::string, std::shared_ptr<const kp::ArtPainter>> painters;
};
// At most one export is open. Begin replaces it and run moves it out, so every run ends the
// session. gExportInfo outlives the session so that kp_gang_export_info can return the summary
// after the caller has read the file from the result buffer.
std::unique_ptr<ExportSession> gExport;
std::string gExportInfo;

// Every JSON export here parses through parseGangJson. A parse failure throws, and guarded turns
// it into a non-zero status.
kp::JsonValue parse(const char* json, uint32_t length) { return kp::parseGangJson({json, length}); }

// Only differences of this clock are used: the time an arrangement took and the optimiser's
// budget. A monotonic source is used on each platform: emscripten_get_now in the module,
// steady_clock elsewhere.
double nowMs() {
#ifdef __EMSCRIPTEN__
  return emscripten_get_now();
#else
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// Describes packed RGBA rows. For example, 100 × 50 gives 20000 bytes with a 400-byte stride. The
// byte count goes through checkedMul. A width or height of zero or less yields an empty span here
// instead of an error.
kp::RasterView viewOf(const uint8_t* rgba, int32_t width, int32_t height) {
  const int64_t bytes = width > 0 && height > 0 ? kp::checkedMul(kp::checkedMul(width, height), 4) : 0;
  return {{rgba, static_cast<size_t>(bytes)}, width, height, int64_t{width} * 4};
}

}  // namespace

// The svg flag only chooses the kind recorded on the art. The pixels are analysed the same way for
// both kinds.
KP_EXPORT int32_t kp_gang_analyse_art(const uint8_t* rgba, int32_t width, int32_t height, int32_t svg) {
  return kp::wasm::guarded([&] {
    kp::GangArt art;
    art.kind = svg ? kp::ArtKind::svg : kp::ArtKind::raster;
    kp::analyseArtPixels(viewOf(rgba, width, height), art);
    std::string out;
    kp::appendArtJson(out, art);
    kp::wasm::setResult(std::move(out));
  });
}

// Wraps the single "art" object in a one-element array so it can go through the same reader as an
// art list. If "art" is absent or the reader yields nothing, the call fails with the UserError
// below.
KP_EXPORT int32_t kp_gang_default_size(const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = parse(json, length);
    kp::JsonValue list;
    list.type = kp::JsonValue::Type::array;
    if (const kp::JsonValue* a = v.find("art")) list.items.push_back(*a);
    const auto read = kp::readGangArts(&list);
    if (read.empty()) throw kp::UserError("Dados da bobina inválidos.");
    const kp::SizeMm size = kp::defaultItemSize(read[0], kp::readGangRoll(v.find("roll")));
    std::string out;
    {
      kp::JsonObjectWriter o(out);
      o.num("widthMm", size.widthMm), o.num("heightMm", size.heightMm);
    }
    kp::wasm::setResult(std::move(out));
  });
}

// The result is the signature as plain text, not a JSON record.
KP_EXPORT int32_t kp_gang_signature(const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = parse(json, length);
    kp::wasm::setResult(kp::sheetSignature(kp::readGangItems(v.find("items")), kp::readGangRoll(v.find("roll"))));
  });
}

// The clock starts before parsing, so report.ms covers reading the JSON as well as arranging it.
KP_EXPORT int32_t kp_gang_arrange(const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const double start = nowMs();
    const kp::JsonValue v = parse(json, length);
    const auto items = kp::readGangItems(v.find("items"));
    const auto arts = kp::readGangArts(v.find("arts"));
    // The arts are always read, but they are passed only when "arts" is a JSON array. When it is
    // null or absent, the sheet is arranged with no art data.
    const kp::JsonValue* given = v.find("arts");
    kp::Arrangement r = kp::arrangeSheet(items, kp::readGangRoll(v.find("roll")),
                                         given && given->type == kp::JsonValue::Type::array ? &arts : nullptr);
    r.report.ms = nowMs() - start;
    std::string out;
    {
      kp::JsonObjectWriter o(out);
      kp::appendLayoutJson(o.key("layout"), r.layout);
      kp::appendArrangeReportJson(o.key("report"), r.report);
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_gang_optimise(const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = parse(json, length);
    kp::OptimiseOptions options;
    // Each optional field overrides the default only when it is a number in range. Attempts are 0
    // to 100000 and the cast drops fractions, so 2.7 becomes 2. The seed must fit in uint32, and
    // budgetMs must not be negative.
    if (const kp::JsonValue* a = v.find("attempts"); a && a->isNumber() && a->number >= 0 && a->number <= 100000)
      options.attempts = static_cast<int32_t>(a->number);
    if (const kp::JsonValue* b = v.find("budgetMs"); b && b->isNumber() && b->number >= 0) options.budgetMs = b->number;
    if (const kp::JsonValue* s = v.find("seed"); s && s->isNumber() && s->number >= 0 && s->number <= 4294967295.0)
      options.seed = static_cast<uint32_t>(s->number);
    // The clock is handed over only for a positive budget. With budgetMs 0 the optimiser gets no
    // clock, so only the attempt count bounds the run.
    if (options.budgetMs > 0) options.nowMs = nowMs;
    const kp::Optimised r = kp::optimiseSheet(kp::readGangItems(v.find("items")), kp::readGangRoll(v.find("roll")),
                                              kp::readGangArts(v.find("arts")), options);
    std::string out;
    {
      kp::JsonObjectWriter o(out);
      kp::appendLayoutJson(o.key("layout"), r.layout);
      kp::appendOptimiseReportJson(o.key("report"), r.report);
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_gang_check(const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = parse(json, length);
    const auto items = kp::readGangItems(v.find("items"));
    const auto arts = kp::readGangArts(v.find("arts"));
    const auto placements = kp::readPlacements(v.find("placements"));
    const kp::GangRoll roll = kp::readGangRoll(v.find("roll"));
    // Ink shapes are always built, because sheetStats needs them. They are passed to the length
    // and problem checks only when "arts" is an array.
    const kp::InkShapes shapes(arts);
    const kp::JsonValue* given = v.find("arts");
    const kp::InkShapes* inks = given && given->type == kp::JsonValue::Type::array ? &shapes : nullptr;
    std::vector<kp::SheetProblem> warnings;
    // Warnings are gathered item by item, in item order. Items whose artId matches no art add
    // none.
    for (const kp::GangItem& item : items)
      if (const kp::GangArt* art = kp::findArt(arts, item.artId)) {
        const auto w = kp::artWarnings(*art, item, roll.dpi);
        warnings.insert(warnings.end(), w.begin(), w.end());
      }
    std::optional<double> baseline;
    // The baseline is optional. Only a numeric value is passed on.
    if (const kp::JsonValue* b = v.find("baselineLengthMm"); b && b->isNumber()) baseline = b->number;
    std::string out;
    {
      kp::JsonObjectWriter o(out);
      o.num("lengthMm", kp::sheetLengthMm(placements, items, roll, inks));
      kp::appendProblemsJson(o.key("problems"), kp::checkSheet(placements, items, roll, inks));
      kp::appendProblemsJson(o.key("warnings"), warnings);
      kp::appendStatsJson(o.key("stats"), kp::sheetStats(placements, items, shapes, roll, baseline));
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_gang_export_begin(const char* json, uint32_t length) {
  // The previous session is dropped first, and the new one is stored only after every field has
  // been read. A failed begin therefore leaves no export open.
  return kp::wasm::guarded([&] {
    gExport.reset();
    const kp::JsonValue v = parse(json, length);
    auto s = std::make_unique<ExportSession>();
    s->request.placements = kp::readPlacements(v.find("placements"));
    s->request.items = kp::readGangItems(v.find("items"));
    s->request.arts = kp::readGangArts(v.find("arts"));
    s->request.roll = kp::readGangRoll(v.find("roll"));
    // Optional fields keep the request's defaults unless they are valid. sheetLengthMm and splitMm
    // must be positive. Only the exact string "media" selects the media area.
    if (const kp::JsonValue* l = v.find("sheetLengthMm"); l && l->isNumber() && l->number > 0) s->request.sheetLengthMm = l->number;
    if (const kp::JsonValue* a = v.find("area"); a && a->isString() && a->string == "media") s->request.area = kp::ExportArea::media;
    if (const kp::JsonValue* sp = v.find("splitMm"); sp && sp->isNumber() && sp->number > 0) s->request.splitMm = sp->number;
    gExport = std::move(s);
  });
}

KP_EXPORT int32_t kp_gang_export_raster(const char* id, uint32_t idLength, const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    if (!gExport) throw std::logic_error("no export open");
    const kp::RasterView view = viewOf(rgba, width, height);
    // The pixels are copied because the caller keeps ownership of its buffer and may free it
    // before kp_gang_export_run.
    kp::Raster copy(width, height);
    std::copy(view.bytes.begin(), view.bytes.end(), copy.pixels.begin());
    gExport->painters[std::string(id, idLength)] = std::make_shared<kp::RasterArtPainter>(std::move(copy));
  });
}

KP_EXPORT int32_t kp_gang_export_svg(const char* id, uint32_t idLength, const char* svg, uint32_t length) {
  return kp::wasm::guarded([&] {
    if (!gExport) throw std::logic_error("no export open");
    kp::SvgImportResult imported = kp::importSvg({svg, length});
    int32_t w = 0, h = 0;
    // svgArtSize fills w and h through its reference parameters.
    kp::svgArtSize(imported.document, w, h);
    gExport->painters[std::string(id, idLength)] = std::make_shared<kp::SvgArtPainter>(std::move(imported.document), w, h);
  });
}

KP_EXPORT int32_t kp_gang_export_run() {
  return kp::wasm::guarded([&] {
    if (!gExport) throw std::logic_error("no export open");
    // The session is moved out before exporting, so it ends whether exportSheet returns or throws.
    const std::unique_ptr<ExportSession> s = std::move(gExport);
    std::string file;
    const kp::GangExportResult r = kp::exportSheet(
        s->request, [&](const kp::GangArt& art) { return s->painters.count(art.id) ? s->painters[art.id] : nullptr; },
        [&](std::span<const uint8_t> b) { file.append(reinterpret_cast<const char*>(b.data()), b.size()); });
    // The info is cleared only after exportSheet returns. If the export throws, the summary of the
    // previous run stays readable.
    gExportInfo.clear();
    {
      kp::JsonObjectWriter o(gExportInfo);
      o.str("fileName", r.fileName), o.flag("zip", r.zip), o.num("dpi", r.dpi);
      // The parts array is written by hand into the key's text, with a comma before every entry
      // but the first. Each part's writer lives only for its loop iteration, so its object is
      // finished before the next comma is added.
      std::string& parts = o.key("parts");
      parts += '[';
      for (size_t i = 0; i < r.parts.size(); ++i) {
        if (i) parts += ',';
        kp::JsonObjectWriter p(parts);
        p.str("fileName", r.parts[i].fileName), p.num("widthPx", double(r.parts[i].widthPx)), p.num("heightPx", double(r.parts[i].heightPx));
        p.num("widthMm", r.parts[i].widthMm), p.num("heightMm", r.parts[i].heightMm), p.num("pieces", double(r.parts[i].pieces));
      }
      parts += ']';
    }
    kp::wasm::setResult(std::move(file));
  });
}

KP_EXPORT int32_t kp_gang_export_info() {
  // Returns the stored summary. Before any successful run it is empty, and so is the result.
  return kp::wasm::guarded([&] { kp::wasm::setResult(gExportInfo); });
}
