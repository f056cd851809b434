// Exports of the separation worker ("silk") and of the film export. Pixels are module memory
// (RGBA, straight alpha, rows packed; JS: `p >>> 0`), records are UTF-8 JSON text (ptr, length)
// in the forms of engine/separation/separation_json.h. Every call returns 0 on success, else
// non-zero with kp_error_message(); results wait in the result buffer (kp_result_ptr/size).
// Results made of a summary and pixels are laid out as: 4 bytes little-endian n, n bytes of JSON,
// then the pixels.
//
//   int32_t kp_separation_palette(const uint8_t* rgba, int32_t w, int32_t h, int32_t want)
//     want <= 0: the suggested count. Result: palette JSON, or "null" without visible pixels.
//   int32_t kp_separation_separate(const uint8_t* rgba, int32_t w, int32_t h, const char* doc, uint32_t docLength,
//                                  double mmPerPx)
//     Result: summary JSON, then one w × h byte mask per channel, the base and the raw base when present.
//   int32_t kp_separation_composite(const uint8_t* rgba, int32_t w, int32_t h, const char* doc, uint32_t docLength,
//                                   double mmPerPx, uint32_t fabricRgb, int32_t showBase, int32_t onlyChannel)
//     Result: the composite preview, w × h RGBA, opaque.
//   int32_t kp_separation_color_name(int32_t r, int32_t g, int32_t b)           Result: the name (text).
//   int32_t kp_separation_create(const char* mode, uint32_t modeLength, const char* palette, uint32_t paletteLength)
//     palette: JSON list of "#rrggbb". Result: the document JSON.
//   int32_t kp_separation_edit(const char* doc, uint32_t docLength, const char* op, uint32_t opLength)
//     op: {"type":"merge","into","from"} | {"type":"split","id"} | {"type":"recolor","id","color"} |
//         {"type":"lock","id","locked"} | {"type":"move","id","delta"} | {"type":"splitRegion","id","x","y"}.
//     Result: the document JSON.
//   int32_t kp_separation_inspect(const char* request, uint32_t length)
//     request: {"doc", "settings", "input"}. Result: {"geometry":{…},"findings":[…]}.
//   int32_t kp_separation_films(const uint8_t* rgba, int32_t w, int32_t h, const char* job, uint32_t jobLength)
//     rgba: the full image. With "only" null: summary {"zipName","message","films":[…],"notices":[…],
//     "findings":[…]} then the ZIP; else summary {"films":[…],"notices":[…],"fileName","message"} then
//     the one PNG film.
//   int32_t kp_separation_vector_layers(const uint8_t* rgba, int32_t w, int32_t h, const char* request, uint32_t length)
//     rgba: the working raster. request: {"doc", "mmPerPx", "widthMm", "heightMm", "artName", "zip": bool,
//     "date": {…}}. Result: summary {"layers":[{"name","color","svg"|null,"paths","note","viewBox"}]
//     (+ "zipName", "message" with zip)} then the ZIP (empty without zip).
#include <cstring>

#include "engine/core/checked.h"
#include "engine/separation/color_namer.h"
#include "engine/separation/composite.h"
#include "engine/separation/film_export.h"
#include "engine/separation/palette_analysis.h"
#include "engine/separation/region_split.h"
#include "engine/separation/separation_json.h"
#include "engine/separation/separation_ops.h"
#include "engine/separation/vector_layers.h"
#include "engine/wasm/boundary.h"

namespace {

kp::RasterView viewOf(const uint8_t* rgba, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) throw kp::UserError("imagem de trabalho não carregada");
  const int64_t bytes = kp::checkedMul(kp::checkedMul(w, h), 4);
  return {{rgba, static_cast<size_t>(bytes)}, w, h, int64_t{w} * 4};
}

std::string_view textOf(const char* p, uint32_t n) { return {p, n}; }

// 4 bytes of little-endian length, the JSON, then the bytes the caller appends.
std::string framed(const std::string& json) {
  std::string out(4, '\0');
  const auto n = static_cast<uint32_t>(json.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  return out + json;
}

void append(std::string& out, const std::vector<uint8_t>& bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string filmsJson(const kp::FilmExportResult& r) {
  std::string out = "{\"films\":[";
  for (size_t i = 0; i < r.films.size(); ++i) {
    if (i) out += ',';
    kp::JsonObjectWriter w(out);
    w.str("file", r.films[i].file);
    w.str("channel", r.films[i].channel);
    w.num("order", r.films[i].order);
    w.str("halftone", r.films[i].halftone);
  }
  out += "],\"notices\":[";
  for (size_t i = 0; i < r.notices.size(); ++i) {
    if (i) out += ',';
    kp::appendJsonString(out, r.notices[i]);
  }
  out += "],\"geometry\":" + kp::filmGeometryJson(r.geometry);
  return out;  // the caller closes the object
}

}  // namespace

KP_EXPORT int32_t kp_separation_palette(const uint8_t* rgba, int32_t w, int32_t h, int32_t want) {
  return kp::wasm::guarded([&] {
    const auto r = kp::analysePalette(viewOf(rgba, w, h), want);
    kp::wasm::setResult(r ? kp::paletteResultJson(*r) : std::string("null"));
  });
}

KP_EXPORT int32_t kp_separation_separate(const uint8_t* rgba, int32_t w, int32_t h, const char* doc, uint32_t docLength,
                                         double mmPerPx) {
  return kp::wasm::guarded([&] {
    const kp::SeparationResult r = kp::separate(viewOf(rgba, w, h), kp::parseSeparationDoc(textOf(doc, docLength)), mmPerPx);
    std::string out = framed(kp::separationSummaryJson(r));
    for (const auto& m : r.masks) append(out, m.values);
    if (r.base) append(out, r.base->values);
    if (r.baseRaw) append(out, r.baseRaw->values);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_separation_composite(const uint8_t* rgba, int32_t w, int32_t h, const char* doc,
                                          uint32_t docLength, double mmPerPx, uint32_t fabricRgb, int32_t showBase,
                                          int32_t onlyChannel) {
  return kp::wasm::guarded([&] {
    const kp::SeparationDoc d = kp::parseSeparationDoc(textOf(doc, docLength));
    const kp::SeparationResult r = kp::separate(viewOf(rgba, w, h), d, mmPerPx);
    const kp::Rgb8 fabric{static_cast<uint8_t>(fabricRgb >> 16), static_cast<uint8_t>(fabricRgb >> 8),
                          static_cast<uint8_t>(fabricRgb)};
    const kp::Raster out = kp::compositePreview(r, d, fabric, {showBase != 0, onlyChannel});
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(out.pixels.data()), out.pixels.size()));
  });
}

KP_EXPORT int32_t kp_separation_color_name(int32_t r, int32_t g, int32_t b) {
  return kp::wasm::guarded([&] {
    kp::wasm::setResult(kp::colorName({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}));
  });
}

KP_EXPORT int32_t kp_separation_create(const char* mode, uint32_t modeLength, const char* palette, uint32_t paletteLength) {
  return kp::wasm::guarded([&] {
    const std::string_view m = textOf(mode, modeLength);
    const kp::SeparationMode sm = m == "cmyk"        ? kp::SeparationMode::cmyk
                                  : m == "simulated" ? kp::SeparationMode::simulated
                                                     : kp::SeparationMode::spot;
    const kp::JsonValue list = kp::parseJson(textOf(palette, paletteLength), "Paleta inválida.");
    std::vector<std::string> hexes;
    for (const auto& item : list.items)
      if (item.isString()) hexes.push_back(item.string);
    kp::wasm::setResult(kp::separationDocJson(kp::createSeparation(sm, hexes)));
  });
}

KP_EXPORT int32_t kp_separation_edit(const char* doc, uint32_t docLength, const char* op, uint32_t opLength) {
  return kp::wasm::guarded([&] {
    const kp::SeparationDoc d = kp::parseSeparationDoc(textOf(doc, docLength));
    const kp::JsonValue o = kp::parseJson(textOf(op, opLength), "Operação inválida.");
    auto text = [&](const char* key) {
      const kp::JsonValue* v = o.find(key);
      return v && v->isString() ? v->string : std::string();
    };
    const std::string type = text("type");
    kp::SeparationDoc next = d;
    if (type == "merge") next = kp::mergeChannels(d, text("into"), text("from"));
    else if (type == "split") next = kp::splitChannel(d, text("id"));
    else if (type == "recolor") next = kp::recolorChannel(d, text("id"), text("color"));
    else if (type == "lock") {
      const kp::JsonValue* l = o.find("locked");
      next = kp::lockChannel(d, text("id"), l && l->isBoolean() && l->boolean);
    } else if (type == "splitRegion") {
      const kp::JsonValue* x = o.find("x");
      const kp::JsonValue* y = o.find("y");
      if (x && y && x->isNumber() && y->isNumber()) next = kp::confirmRegionSplit(d, text("id"), x->number, y->number);
    } else if (type == "move") {
      const kp::JsonValue* delta = o.find("delta");
      next = kp::moveChannel(d, text("id"), delta && delta->isNumber() && delta->number < 0 ? -1 : 1);
    }
    kp::wasm::setResult(kp::separationDocJson(next));
  });
}

KP_EXPORT int32_t kp_separation_inspect(const char* request, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = kp::parseJson(textOf(request, length), "Pedido de inspeção inválido.", {.maxBytes = 4 << 20});
    const kp::JsonValue none;
    const kp::JsonValue* doc = v.find("doc");
    const kp::JsonValue* settings = v.find("settings");
    const kp::JsonValue* input = v.find("input");
    const kp::FilmSettings s = kp::readFilmSettings(settings ? *settings : none);
    const auto findings = kp::inspectFilms(kp::readSeparationDoc(doc ? *doc : none), s,
                                           kp::readInspectionInput(input ? *input : none));
    kp::wasm::setResult("{\"geometry\":" + kp::filmGeometryJson(kp::filmGeometry(s)) +
                        ",\"findings\":" + kp::findingsJson(findings) + "}");
  });
}

KP_EXPORT int32_t kp_separation_films(const uint8_t* rgba, int32_t w, int32_t h, const char* job, uint32_t jobLength) {
  return kp::wasm::guarded([&] {
    const kp::RasterView image = viewOf(rgba, w, h);
    const kp::FilmJobRequest req = kp::parseFilmJob(textOf(job, jobLength));
    std::vector<uint8_t> bytes;
    std::string summary;
    if (req.job.onlyChannel < 0 && !req.job.onlyBase) {
      const kp::PackageResult r = kp::writeSeparationZip(image, req.job, req.package, kp::appendTo(bytes));
      summary = filmsJson(r.films) + ",\"findings\":" + kp::findingsJson(r.findings);
      summary += ",\"zipName\":", kp::appendJsonString(summary, r.zipName);
      summary += ",\"message\":", kp::appendJsonString(summary, r.message);
      summary += "}";
    } else {
      const kp::Raster working = kp::workingRaster(image);
      const kp::SeparationResult preview =
          kp::separate(working.view(), req.job.doc, req.job.settings.artWidthMm / working.width);
      kp::FilmOutput output;
      output.open = [&](const kp::FilmRecord&) { return kp::appendTo(bytes); };
      const kp::FilmExportResult films = kp::exportFilms(image, req.job, preview, output);
      const kp::SingleFilmDownload download = kp::singleFilmDownload(req.job, films);
      summary = filmsJson(films) + ",\"fileName\":";
      kp::appendJsonString(summary, download.fileName);
      summary += ",\"message\":";
      kp::appendJsonString(summary, download.message);
      summary += "}";
    }
    std::string out = framed(summary);
    append(out, bytes);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_separation_vector_layers(const uint8_t* rgba, int32_t w, int32_t h, const char* request,
                                              uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::JsonValue v = kp::parseJson(textOf(request, length), "Pedido de camadas inválido.", {.maxBytes = 4 << 20});
    const kp::JsonValue none;
    auto number = [&](const char* key, double fallback) {
      const kp::JsonValue* x = v.find(key);
      return x && x->isNumber() && x->number > 0 ? x->number : fallback;
    };
    const kp::JsonValue* docJson = v.find("doc");
    const kp::SeparationDoc doc = kp::readSeparationDoc(docJson ? *docJson : none);
    const double widthMm = number("widthMm", 300), heightMm = number("heightMm", 300);
    const kp::SeparationResult preview = kp::separate(viewOf(rgba, w, h), doc, number("mmPerPx", widthMm / w));
    const std::vector<kp::VectorLayer> layers = kp::vectorLayers(preview, doc, widthMm, heightMm);
    std::string summary = "{\"layers\":[";
    for (size_t i = 0; i < layers.size(); ++i) {
      if (i) summary += ',';
      kp::JsonObjectWriter l(summary);
      l.str("name", layers[i].name);
      l.str("color", layers[i].color);
      if (layers[i].svg) l.str("svg", *layers[i].svg);
      else l.null("svg");
      l.num("paths", layers[i].paths);
      l.str("note", layers[i].note);
      l.str("viewBox", layers[i].viewBox);
    }
    summary += ']';
    std::vector<uint8_t> zip;
    const kp::JsonValue* wantZip = v.find("zip");
    if (wantZip && wantZip->isBoolean() && wantZip->boolean) {
      const kp::JsonValue* name = v.find("artName");
      const kp::FilmJobRequest dated = kp::parseFilmJob(textOf(request, length));
      const kp::VectorZipResult r = kp::writeVectorLayersZip(layers, name && name->isString() ? name->string : "arte",
                                                             widthMm, heightMm, dated.package.date, kp::appendTo(zip));
      summary += ",\"zipName\":", kp::appendJsonString(summary, r.zipName);
      summary += ",\"message\":", kp::appendJsonString(summary, r.message);
    }
    summary += '}';
    std::string out = framed(summary);
    append(out, zip);
    kp::wasm::setResult(std::move(out));
  });
}
