/*
 * Turns a separation document, its film settings and measurements of the preview into an ordered
 * list of findings. measurePreview derives per-channel graded flags and thin-line shares from the
 * preview masks; inspectFilms then runs its checks in a fixed sequence, so findings come out
 * grouped by check and, within a check, in channel order. blocksExport reports whether any finding
 * is an error.
 */
#include "engine/separation/film_inspection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/number_text.h"

namespace kp {
namespace {

// Wraps a channel name in typographic double quotes for the messages.
std::string quoted(const std::string& name) { return "“" + name + "”"; }
std::string br(double v) { return formatBrNumber(v, 0, 2); }

}  // namespace

const char* findingLevelName(FindingLevel level) {
  switch (level) {
    case FindingLevel::error: return "error";
    case FindingLevel::warning: return "warning";
    case FindingLevel::info: return "info";
  }
  // Reached only for a value outside the three enumerators.
  return "info";
}

bool blocksExport(const std::vector<InspectionFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const auto& f) { return f.level == FindingLevel::error; });
}

InspectionInput measurePreview(const SeparationResult& preview, double mmPerPx) {
  InspectionInput in;
  in.coverage = preview.coverage;
  in.baseVanished = preview.baseVanished;
  for (const ByteMask& m : preview.masks) {
    const auto mid = std::count_if(m.values.begin(), m.values.end(), [](uint8_t v) { return v > 8 && v < 247; });
    // Graded when more than 2 % of the mask lies strictly between 8 and 247: with 10,000 pixels,
    // 201 such values give 201 × 50 = 10,050 > 10,000.
    in.graded.push_back(!m.values.empty() && mid * 50 > static_cast<int64_t>(m.values.size()));
    const auto inked = std::count_if(m.values.begin(), m.values.end(), [](uint8_t v) { return v >= 128; });
    // An empty mask gets a thin share of 0 rather than a division by zero.
    if (inked == 0) {
      in.thinShare.push_back(0);
      continue;
    }
    ByteMask choked = m;
    // Choking by 0.1 mm at the working raster's scale (0.4 px at 0.25 mm/px) removes strokes under
    // about 0.2 mm wide; the share of inked pixels lost is the thin share.
    chokeInPlace(choked, 0.1 / mmPerPx);
    const auto kept = std::count_if(choked.values.begin(), choked.values.end(), [](uint8_t v) { return v >= 128; });
    in.thinShare.push_back(1 - double(kept) / inked);
  }
  // coverage and baseVanished come from the preview; partialAlpha and darkFabric keep their false
  // defaults here.
  return in;
}

std::vector<InspectionFinding> inspectFilms(const SeparationDoc& doc, const FilmSettings& s, const InspectionInput& in) {
  std::vector<InspectionFinding> out;
  auto add = [&](FindingLevel level, const char* code, std::string message) {
    out.push_back({level, code, std::move(message)});
  };
  const FilmGeometry g = filmGeometry(s);
  // Written as !(x > 0) so a NaN size is refused too.
  if (!(s.artWidthMm > 0) || !(s.artHeightMm > 0))
    add(FindingLevel::error, "size", "Defina o tamanho da arte (largura e altura maiores que zero).");
  // Counted on the geometry, whose art is at least 1 px: 300 × 400 mm at 600 DPI is 7087 × 9449,
  // about 67 million, under the limit; at 1200 DPI it is about 268 million.
  const double pixels = double(g.artW) * g.artH;
  if (pixels > kMaxFilmArtPixels)
    add(FindingLevel::error, "memory",
        "A arte teria " + std::to_string(std::llround(pixels / 1e6)) +
            " milhões de pixels por canal (limite do navegador: 72 milhões). Diminua o DPI ou o tamanho.");
  if (s.dpi < 300)
    add(FindingLevel::warning, "dpi",
        br(s.dpi) + " DPI é pouco para fotolito: bordas e pontos podem serrilhar (o comum é 300 a 1200 DPI, conforme a "
                    "impressora de filme).");
  const size_t n = doc.channels.size();
  if (n == 0) add(FindingLevel::error, "channels", "Nenhum canal para exportar.");
  if (n > 8) add(FindingLevel::warning, "channels", std::to_string(n) + " canais: muitas telas. Considere mesclar cores parecidas.");
  for (size_t i = 0; i < n; ++i) {
    const SeparationChannel& c = doc.channels[i];
    // The per-channel vectors may be shorter than the channel list; channels without an entry
    // raise no finding.
    if (i < in.coverage.size() && !(in.coverage[i] > 0))
      add(FindingLevel::warning, "empty", "Canal " + quoted(c.name) + " está vazio (nada a imprimir).");
  }
  for (size_t i = 0; i < n; ++i) {
    const SeparationChannel& c = doc.channels[i];
    if (i < in.graded.size() && in.graded[i] && !c.halftone.enabled)
      add(FindingLevel::warning, "graded",
          quoted(c.name) + " tem tons intermediários sem retícula: num fotolito sólido eles viram tudo ou nada. Ative a "
                           "retícula ou revise a máscara.");
  }
  for (size_t i = 0; i < n; ++i)
    if (i < in.thinShare.size() && in.thinShare[i] > 0.3)
      add(FindingLevel::warning, "thin",
          quoted(doc.channels[i].name) + " tem muitos traços finos (menos de 0,2 mm): podem fechar na tela ou não gravar.");
  for (const SeparationChannel& c : doc.channels) {
    if (!c.halftone.enabled) continue;
    const double lpi = c.halftone.lpi;
    // Fewer than 8 film pixels per screen cell: 600 DPI at 85 LPI gives 7.1 and warns.
    if (s.dpi / lpi < 8) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.1f", s.dpi / lpi);
      add(FindingLevel::warning, "lpi",
          quoted(c.name) + ": " + br(lpi) + " LPI a " + br(s.dpi) + " DPI dá só " + ratio +
              " px por ponto — aumente o DPI ou diminua a linhatura.");
    }
    if (lpi > 85)
      add(FindingLevel::warning, "lpi-high",
          quoted(c.name) + ": " + br(lpi) + " LPI é alto para a maioria das malhas de serigrafia — confira com a malha e a emulsão.");
  }
  if (doc.mode == SeparationMode::cmyk)
    add(FindingLevel::info, "cmyk", "CMYK aproximado, sem perfil ICC: serve para estudo e prévia, não como separação calibrada.");
  if (doc.mode == SeparationMode::simulated)
    add(FindingLevel::warning, "simulated", "Separação simulada: revise cada canal e faça prova de impressão antes de produzir.");
  if (s.marks && s.marginMm < 12)
    add(FindingLevel::warning, "margin",
        "Margem de " + br(s.marginMm) + " mm é pequena para as marcas de registro (mínimo 12 mm): elas podem encostar na arte.");
  if (!s.marks) add(FindingLevel::info, "marks", "Sem marcas de registro: o alinhamento entre telas fica por conta do operador.");
  if (in.darkFabric && !doc.white.enabled)
    add(FindingLevel::warning, "white",
        "Tecido escuro sem base branca: as cores podem ficar apagadas. Gere a base branca, se o processo pedir.");
  // The choke note needs the base enabled and at least one base region lost.
  if (doc.white.enabled && in.baseVanished > 0)
    add(FindingLevel::warning, "choke",
        "O choke de " + br(doc.white.chokeMm) + " mm elimina " + std::to_string(in.baseVanished) +
            " região(ões) pequena(s) da base branca.");
  if (in.partialAlpha)
    add(FindingLevel::info, "alpha", "A arte tem bordas semitransparentes: nos canais sólidos elas viram meio-tom na máscara.");
  // The alignment note appears only when some channel has ink.
  if (std::any_of(in.coverage.begin(), in.coverage.end(), [](double c) { return c > 0; }))
    add(FindingLevel::info, "align",
        "Todos os canais: " + std::to_string(g.filmW) + " × " + std::to_string(g.filmH) + " px, arte a partir de (" +
            std::to_string(g.margin) + ", " + std::to_string(g.margin) + ") px — mesma origem e escala 100 %.");
  return out;
}

}  // namespace kp
