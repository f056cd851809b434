/*
 * Turns each channel mask of a preview separation into one single-colour SVG layer, then packs the
 * traced layers with a JSON manifest into a ZIP. vectorLayers pairs channels and masks by index
 * and passes each pair to traceLayer. traceLayer thresholds the mask, traces it and rewrites every
 * path, and it keeps the SVG only if the layer validator finds it valid with at least one path. A
 * layer that fails keeps its name, colour, viewBox and a note, and the manifest lists it with a
 * null file.
 */
#include "engine/separation/vector_layers.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/core/json.h"
#include "engine/separation/film_geometry.h"
#include "engine/separation/layer_svg.h"
#include "engine/vector/contour_trace.h"

namespace kp {
namespace {

// Escapes only <, > and &, which is what the channel name needs as element text inside the title;
// quotes pass through unchanged.
std::string escapeText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out.push_back(c);
  }
  return out;
}

// Graded means more than 2 % of pixels lie strictly between 8 and 247: 10 000 pixels with 201 such
// values gives 10 050 > 10 000.
bool graded(const ByteMask& m) {
  const auto mid = std::count_if(m.values.begin(), m.values.end(), [](uint8_t v) { return v > 8 && v < 247; });
  return mid * 50 > static_cast<int64_t>(m.values.size());
}

VectorLayer traceLayer(const ByteMask& mask, const SeparationChannel& c, double widthMm, double heightMm) {
  // The viewBox is in mask pixels, so every layer traced from the same preview shares it; svg
  // stays empty and paths zero until every check passes.
  VectorLayer layer{c.name, c.color, std::nullopt, 0, "", "0 0 " + std::to_string(mask.width) + " " + std::to_string(mask.height)};
  std::vector<float> coverage(mask.values.size());
  bool any = false;
  // Coverage is binary at 128; `any` is set inside the comma expression only when a pixel passes,
  // so a mask wholly below 128 returns with the empty-channel note before any tracing.
  for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = mask.values[i] >= 128 ? (any = true, 1.0f) : 0.0f;
  if (!any) {
    layer.note = "canal vazio (nenhum pixel cobre ≥ 50 %): nada a vetorizar";
    return layer;
  }
  std::vector<std::string> paths;
  try {
    // A UserError from the tracer becomes this layer's note, so the remaining channels are still
    // traced.
    paths = tracePaths({coverage, mask.width, mask.height}, TraceParams{});
  } catch (const UserError& e) {
    layer.note = std::string("não foi possível vetorizar esta camada: ") + e.what();
    return layer;
  }
  // The tracer's viewBox is the mask's own size: the factors are 1, but the rewrite also proves
  // that the data holds only commands that can be moved safely.
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + formatPlainNumber(widthMm) +
                    "mm\" height=\"" + formatPlainNumber(heightMm) + "mm\" viewBox=\"" + layer.viewBox + "\"><title>" +
                    escapeText(c.name) + "</title>";
  for (const std::string& d : paths) {
    const auto moved = rescalePathData(d, 1, 1);
    // One path that cannot be rewritten discards the whole layer, so a kept SVG never holds only
    // part of the outline.
    if (!moved) {
      layer.note = "não foi possível vetorizar esta camada com segurança (o traçado usa comandos que não podem ser "
                   "reposicionados com segurança)";
      return layer;
    }
    svg += "<path d=\"" + *moved + "\" fill=\"" + c.color + "\"/>";
  }
  svg += "</svg>";
  const LayerValidation v = validateLayerSvg(svg);
  // A document that validates but has no path is rejected too; the note quotes the first validator
  // error, or says there are no paths.
  if (!v.valid() || v.paths == 0) {
    layer.note = "não foi possível vetorizar esta camada com segurança (" +
                 (v.errors.empty() ? std::string("sem caminhos") : v.errors.front()) + ")";
    return layer;
  }
  layer.svg = std::move(svg);
  layer.paths = v.paths;
  // Set after the SVG is kept, so this note accompanies the outline instead of replacing it.
  if (graded(mask))
    layer.note = "este canal tem tons intermediários (retícula/degradê): o vetor usa o contorno de ≥ 50 % de cobertura";
  return layer;
}

}  // namespace

std::vector<VectorLayer> vectorLayers(const SeparationResult& preview, const SeparationDoc& doc, double widthMm,
                                      double heightMm, const CancelCheck& cancel) {
  std::vector<VectorLayer> out;
  // Channels and masks pair by index; entries beyond the shorter list give no layer.
  for (size_t i = 0; i < doc.channels.size() && i < preview.masks.size(); ++i) {
    if (cancel) cancel();
    out.push_back(traceLayer(preview.masks[i], doc.channels[i], widthMm, heightMm));
  }
  return out;
}

VectorZipResult writeVectorLayersZip(const std::vector<VectorLayer>& layers, const std::string& artName, double widthMm,
                                     double heightMm, const ZipDate& date, const ByteSink& sink) {
  // Checked before the ZipWriter exists, so this function writes nothing to the sink when no layer
  // has an SVG.
  const auto traced = std::count_if(layers.begin(), layers.end(), [](const VectorLayer& l) { return l.svg.has_value(); });
  if (traced == 0) throw UserError("Não foi possível vetorizar as camadas: nenhuma camada pôde ser vetorizada");
  ZipWriter zip(sink);
  std::string manifest;
  {
    JsonObjectWriter w(manifest);
    w.str("arte", artName);
    w.str("observacao",
          "Todas as camadas têm o mesmo viewBox, origem e tamanho físico: sobrepostas, mantêm o registro. Cada SVG é de "
          "caminhos vetoriais reais (sem imagem embutida).");
    const auto first = std::find_if(layers.begin(), layers.end(), [](const VectorLayer& l) { return l.svg.has_value(); });
    w.str("viewBox", first->viewBox);
    {
      JsonObjectWriter size(w.key("tamanhoFisicoMm"));
      size.key("widthMm") += formatPlainNumber(widthMm);
      size.key("heightMm") += formatPlainNumber(heightMm);
    }
    // The array is written by hand into the value slot returned by key, and each layer's object is
    // appended with its own writer.
    std::string& list = w.key("camadas");
    list.push_back('[');
    for (size_t i = 0; i < layers.size(); ++i) {
      const VectorLayer& l = layers[i];
      if (i) list.push_back(',');
      JsonObjectWriter c(list);
      // Order is the 1-based position among all layers, traced or not, and matches the file
      // prefix: the third layer with colour #1e3cb4 gets svg/03-, its slug, then -1e3cb4.svg, with
      // the # dropped.
      c.num("ordem", static_cast<double>(i + 1));
      c.str("canal", l.name);
      c.str("cor", l.color);
      if (l.svg) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(i + 1));
        const std::string file = "svg/" + std::string(number) + "-" + filmSlug(l.name) + "-" + l.color.substr(1) + ".svg";
        zip.add(file, {reinterpret_cast<const uint8_t*>(l.svg->data()), l.svg->size()}, date);
        c.str("arquivo", file);
      } else {
        c.null("arquivo");
      }
      c.num("caminhos", l.paths);
      if (l.note.empty()) c.null("aviso");
      else c.str("aviso", l.note);
    }
    list.push_back(']');
  }
  zip.add("manifesto-vetor.json", {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}, date);
  zip.finish();
  const auto missing = static_cast<int64_t>(layers.size()) - traced;
  VectorZipResult r;
  r.zipName = filmSlug(artName) + "-camadas-vetoriais-" + std::to_string(traced) + ".zip";
  r.message = "ZIP com " + std::to_string(traced) + " camada(s) vetorial(is), mesmo viewBox e origem" +
              (missing > 0 ? "; " + std::to_string(missing) + " camada(s) sem vetor (veja o manifesto)" : std::string()) +
              ". O vetor parte da prévia da separação; o contorno é o de ≥ 50 % de cobertura de cada canal.";
  return r;
}

}  // namespace kp
