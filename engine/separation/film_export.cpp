/*
 * Turns a separation job into printable films and a downloadable package. exportFilms plans the
 * films (white base first, then channels), builds full-resolution masks once, and streams each
 * film through an output whose open and close calls bracket its bytes. writeSeparationZip first
 * separates a reduced working copy and inspects it, refusing blocking findings; it then routes
 * those film streams into ZIP entries and adds the composite preview, the JSON manifest and the
 * text notes, all following the same film plan and channel numbering.
 */
#include "engine/separation/film_export.h"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/core/json.h"
#include "engine/imaging/reduce.h"
#include "engine/separation/composite.h"
#include "engine/separation/film_writer.h"

namespace kp {
namespace {

constexpr const char* kGenerator = "KolmiPro — Separar cores";
constexpr const char* kPreviewFile = "previa-composta-conferencia.png";

std::string plain(double v) { return formatPlainNumber(v); }

// Numbers of the manifest in their plain form ("330", "0.3"), as the notes write them.
void num(JsonObjectWriter& w, const char* key, double v) { w.key(key) += formatPlainNumber(v); }

struct PlannedFilm {
  FilmRecord record;
  int32_t channel = -1;  // -1: the base
};

std::vector<PlannedFilm> planFilms(const FilmJob& job) {
  std::vector<PlannedFilm> out;
  // onlyBase adds the base and onlyChannel picks one channel; onlyBase with no channel index
  // yields the base alone, or nothing when the white base is disabled.
  const bool all = job.onlyChannel < 0 && !job.onlyBase;
  if (job.doc.white.enabled && (all || job.onlyBase))
    out.push_back({{kBaseFileName, "Base branca", 0, screenDescription(job.doc.white.halftone)}, -1});
  for (int32_t i = 0; i < static_cast<int32_t>(job.doc.channels.size()); ++i) {
    if (!all && job.onlyChannel != i) continue;
    const SeparationChannel& c = job.doc.channels[i];
    out.push_back({{filmFileName(i, c.name), c.name, i + 1, screenDescription(c.halftone)}, i});
  }
  return out;
}

bool partialAlpha(RasterView r) {
  int64_t partial = 0;
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x) {
      const uint8_t a = r.pixel(x, y)[3];
      partial += a > 0 && a < 255;
    }
  // True when more than one pixel in a thousand is partly transparent: a 1000 × 1000 image needs
  // at least 1001 such pixels, and an empty image gives false.
  return partial * 1000 > int64_t{r.width} * r.height;
}

// Re-indents compact JSON (as JsonObjectWriter writes it) with two spaces per level.
std::string indentJson(const std::string& s) {
  std::string out;
  int32_t depth = 0;
  bool inString = false;
  auto newline = [&] { out += '\n' + std::string(2 * depth, ' '); };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (inString) {
      out += c;
      // An escaped character is copied without being examined, so an escaped quote does not end
      // the string.
      if (c == '\\') out += s[++i];
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true, out += c; break;
      case '{':
      case '[':
        out += c;
        // An empty object or array stays compact, with no line break inside.
        if (i + 1 < s.size() && (s[i + 1] == '}' || s[i + 1] == ']')) break;
        ++depth, newline();
        break;
      case '}':
      case ']':
        // A closing bracket right after an opening one matches the case above, where depth was
        // never raised.
        if (out.back() != '{' && out.back() != '[') --depth, newline();
        out += c;
        break;
      case ',': out += c, newline(); break;
      case ':': out += ": "; break;
      default: out += c;
    }
  }
  return out;
}

const char* methodName(SeparationMode m) {
  switch (m) {
    case SeparationMode::spot: return "cores chapadas";
    case SeparationMode::cmyk: return "CMYK aproximado (sem perfil ICC)";
    case SeparationMode::simulated: return "separação simulada (requer prova)";
  }
  // Reached only for a value outside the three listed modes.
  return "";
}

}  // namespace

Raster workingRaster(RasterView image) { return reduceToFit(image, kWorkingLongSide); }

FilmExportResult exportFilms(RasterView image, const FilmJob& job, const SeparationResult& preview,
                             const FilmOutput& output, const CancelCheck& cancel, const ExportProgress& progress) {
  FilmExportResult result;
  // The negated comparisons also reject NaN sizes.
  if (!(job.settings.artWidthMm > 0) || !(job.settings.artHeightMm > 0))
    throw UserError("Defina o tamanho da arte (largura e altura maiores que zero).");
  const FilmGeometry checked = filmGeometry(job.settings);
  // The products are taken in double, so huge sizes cannot overflow before the test; the film
  // limit is four times the art limit.
  if (double(checked.artW) * checked.artH > kMaxFilmArtPixels || double(checked.filmW) * checked.filmH > 4 * kMaxFilmArtPixels)
    throw UserError("Há erro bloqueante na inspeção (aba Fotolito).");
  const FilmFrame frame = makeFilmFrame(job.settings, job.color);
  result.geometry = frame.geometry;
  const std::vector<PlannedFilm> films = planFilms(job);
  // One step for preparing the masks plus one per film: with 3 films, steps is 4, preparation
  // reports 0, and film f starts at (f + 1) / 4.
  const double steps = double(films.size()) + 1;
  if (progress) progress("preparando a imagem original", 0);
  const FilmMasks masks(image, job.doc, frame.geometry, preview.editLabels, cancel);
  for (int32_t e : masks.editMismatches())
    result.notices.push_back("A edição de região " + std::to_string(e + 1) +
                             " não encontrou a região da prévia no fotolito e foi ignorada.");
  const auto count = static_cast<int32_t>(job.doc.channels.size());
  ByteMask mask;  // one buffer for every film
  for (size_t f = 0; f < films.size(); ++f) {
    const PlannedFilm& film = films[f];
    const double done = (f + 1) / steps;
    if (progress) progress(film.channel < 0 ? "base branca" : film.record.channel, done);
    ChannelScreen screen;
    if (film.channel < 0) {
      WhiteBaseResult base = masks.whiteBase();
      if (base.empty) result.notices.push_back("A base branca ficou vazia: nada a imprimir nesse fotolito.");
      // The base is moved into the shared buffer; channels are written into it by channelInto.
      mask = std::move(base.base);
      screen = job.doc.white.halftone;
    } else {
      masks.channelInto(film.channel, mask);
      screen = job.doc.channels[film.channel].halftone;
    }
    // count is the document's channel count, not the number of planned films.
    const std::string label = filmLabelText(job.artName, film.record.order, count, film.record.channel,
                                            job.settings.polarity, job.settings.dpi);
    // open is called for every film while close is optional; in writeSeparationZip, close ends the
    // ZIP entry that open began.
    const ByteSink sink = output.open(film.record);
    writeFilm(frame, mask, screen, label, sink, cancel,
              [&](int64_t rows, int64_t total) {
                // Film progress runs from done to done + 1 / steps as rows are written.
                if (progress) progress(film.record.channel, done + double(rows) / total / steps);
              });
    if (output.close) output.close(film.record);
    result.films.push_back(film.record);
  }
  return result;
}

SingleFilmDownload singleFilmDownload(const FilmJob& job, const FilmExportResult& result) {
  // With no exported film the result is empty; otherwise only the first film is described.
  if (result.films.empty()) return {};
  const FilmRecord& f = result.films.front();
  const FilmGeometry& g = result.geometry;
  return {filmSlug(job.artName) + "-" + f.file,
          "Fotolito baixado: " + f.channel + " — " + std::to_string(g.filmW) + " × " + std::to_string(g.filmH) + " px, " +
              plain(job.settings.dpi) + " DPI, " +
              (job.color == PngColor::bilevel ? "preto e branco (1 bit)" : "escala de cinza") + ", " +
              (job.settings.polarity == FilmPolarity::positive ? "positivo" : "negativo") + "."};
}

std::string manifestJson(const FilmJob& job, const FilmExportResult& films, const std::string& createdAt) {
  const FilmSettings& s = job.settings;
  const FilmGeometry& g = films.geometry;
  // Rounds half up to hundredths: 330.004 becomes 330, and 0.125 becomes 0.13.
  auto round2 = [](double v) { return std::floor(v * 100 + 0.5) / 100; };
  std::string out;
  {
    JsonObjectWriter w(out);
    w.str("gerador", kGenerator);
    w.str("arte", job.artName);
    w.str("criadoEm", createdAt);
    w.str("metodo", methodName(job.doc.mode));
    {
      JsonObjectWriter f(w.key("fotolito"));
      // Film size in millimetres is the art plus a margin on each side.
      num(f, "larguraMm", round2(s.artWidthMm + 2 * s.marginMm));
      num(f, "alturaMm", round2(s.artHeightMm + 2 * s.marginMm));
      num(f, "larguraPx", g.filmW);
      num(f, "alturaPx", g.filmH);
      num(f, "dpi", s.dpi);
      f.str("escala", "100%");
      num(f, "margemMm", s.marginMm);
      {
        JsonObjectWriter a(f.key("arteMm"));
        num(a, "largura", s.artWidthMm);
        num(a, "altura", s.artHeightMm);
      }
      {
        JsonObjectWriter a(f.key("artePx"));
        num(a, "x", g.margin), num(a, "y", g.margin), num(a, "largura", g.artW), num(a, "altura", g.artH);
      }
      f.str("polaridade", s.polarity == FilmPolarity::positive ? "positivo (tinta = preto)" : "negativo (tinta = branco)");
      f.flag("marcasDeRegistro", s.marks);
    }
    std::string& canais = w.key("canais");
    // The channel list is an array written by hand: a comma before every entry after the first,
    // and one object per exported film.
    canais.push_back('[');
    for (size_t i = 0; i < films.films.size(); ++i) {
      if (i) canais.push_back(',');
      JsonObjectWriter c(canais);
      c.str("channel", films.films[i].channel);
      c.str("file", "canais/" + films.films[i].file);
      num(c, "order", films.films[i].order);
      c.str("halftone", films.films[i].halftone);
    }
    canais.push_back(']');
    // Without a white base, the key is still present, as null.
    if (job.doc.white.enabled) {
      JsonObjectWriter b(w.key("baseBranca"));
      b.str("arquivo", std::string("canais/") + kBaseFileName);
      num(b, "chokeMm", job.doc.white.chokeMm);
      num(b, "cobertura", job.doc.white.coverage);
    } else {
      w.null("baseBranca");
    }
    {
      JsonObjectWriter p(w.key("previaComposta"));
      p.str("arquivo", kPreviewFile);
      p.str("nota", "simulação visual para conferência — não é prova de cor nem arquivo de produção");
    }
    {
      JsonObjectWriter c(w.key("configuracoes"));
      // Mode-specific settings appear only for their own mode; the palette is always written.
      if (job.doc.mode == SeparationMode::cmyk) {
        JsonObjectWriter k(c.key("cmyk"));
        num(k, "gcr", job.doc.cmyk.gcr);
        num(k, "inkLimit", job.doc.cmyk.inkLimit);
      }
      if (job.doc.mode == SeparationMode::simulated) num(c, "suavidade", job.doc.softness);
      std::string& pal = c.key("paleta");
      pal.push_back('[');
      for (size_t i = 0; i < job.doc.palette.size(); ++i) {
        if (i) pal.push_back(',');
        appendJsonString(pal, job.doc.palette[i]);
      }
      pal.push_back(']');
    }
  }
  // The writer's compact output is re-indented and ends with one newline.
  return indentJson(out) + "\n";
}

std::string productionNotes(const FilmJob& job, const std::vector<InspectionFinding>& findings) {
  const FilmSettings& s = job.settings;
  const char* method = job.doc.mode == SeparationMode::spot   ? "cores chapadas"
                       : job.doc.mode == SeparationMode::cmyk ? "CMYK aproximado (sem perfil ICC — estudo/prévia)"
                                                              : "separação simulada (exige ajuste e prova)";
  std::vector<std::string> lines{kGenerator, "Arte: " + job.artName, std::string("Método: ") + method,
                                 "Fotolito: " + plain(s.artWidthMm) + " × " + plain(s.artHeightMm) + " mm de arte + " +
                                     plain(s.marginMm) + " mm de margem, " + plain(s.dpi) + " DPI, escala 100 %, " +
                                     (s.polarity == FilmPolarity::positive ? "positivo" : "negativo") + ".",
                                 "", "Ordem de impressão sugerida:"};
  // The base is listed as step 0, so channel numbers match the manifest's order field.
  if (job.doc.white.enabled) lines.push_back("  0. Base branca (choke " + plain(job.doc.white.chokeMm) + " mm)");
  for (size_t i = 0; i < job.doc.channels.size(); ++i) {
    const SeparationChannel& c = job.doc.channels[i];
    std::string line = "  " + std::to_string(i + 1) + ". " + c.name + " (" + c.color + ")";
    line += c.halftone.enabled ? " — retícula " + plain(c.halftone.lpi) + " LPI, " + plain(c.halftone.angleDeg) + "°, " +
                                     shapeName(c.halftone.shape)
                               : " — sólido";
    // Trapping is mentioned only when it is non-zero.
    if (c.trapMm != 0) line += " — trapping " + plain(c.trapMm) + " mm";
    lines.push_back(line);
  }
  lines.push_back("");
  lines.push_back("Avisos:");
  for (const auto& f : findings) {
    const char* tag = f.level == FindingLevel::error ? "ERRO" : f.level == FindingLevel::warning ? "ATENÇÃO" : "INFO";
    lines.push_back(std::string("  [") + tag + "] " + f.message);
  }
  // An empty finding list still gets an explicit line under the heading.
  if (findings.empty()) lines.push_back("  nenhum");
  lines.push_back("");
  lines.push_back("Limites: os ângulos e linhaturas são pontos de partida; confira malha, emulsão e equipamento. A prévia "
                  "composta é simulação visual, não prova de cor.");
  std::string out;
  // Lines are joined with single newlines, with none after the last.
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

PackageResult writeSeparationZip(RasterView image, const FilmJob& job, const PackageOptions& options,
                                 const ByteSink& sink, const CancelCheck& cancel, const ExportProgress& progress) {
  const Raster working = workingRaster(image);
  // Millimetres per working pixel follow from the art width; max keeps an empty raster from
  // causing a division by zero.
  const double mmPerPx = job.settings.artWidthMm / std::max(1, working.width);
  const SeparationResult preview = separate(working.view(), job.doc, mmPerPx);
  InspectionInput input = measurePreview(preview, mmPerPx);
  input.partialAlpha = partialAlpha(working.view());
  const Rgb8 f = options.fabric;
  // Fabric is dark when the Rec. 709 luma of its unlinearised bytes is below 0.35: (31, 79, 216)
  // gives 78.7 / 255 ≈ 0.31, which counts as dark.
  input.darkFabric = (0.2126 * f.r + 0.7152 * f.g + 0.0722 * f.b) / 255 < 0.35;
  PackageResult result;
  result.findings = inspectFilms(job.doc, job.settings, input);
  // The inspection runs on the working copy and can stop the export before the ZIP writer is
  // created.
  if (blocksExport(result.findings)) throw UserError("Há erro bloqueante na inspeção (aba Fotolito).");

  ZipWriter zip(sink);
  FilmOutput output;
  // Each film becomes a ZIP entry under canais/, and its bytes go straight to the writer; the
  // lambdas hold zip by reference, and zip outlives exportFilms.
  output.open = [&](const FilmRecord& r) -> ByteSink {
    zip.begin("canais/" + r.file, options.date);
    return [&zip](std::span<const uint8_t> bytes) { zip.write(bytes); };
  };
  output.close = [&](const FilmRecord&) { zip.end(); };
  FilmJob all = job;
  // The package always holds every film, whatever restriction the job carried; the manifest and
  // notes use this copy too.
  all.onlyChannel = -1, all.onlyBase = false;
  // Films are drawn from the original image, while the preview, composite and inspection use the
  // working copy.
  result.films = exportFilms(image, all, preview, output, cancel, progress);

  const Raster composite = compositePreview(preview, job.doc, options.fabric);
  PngParams params;
  params.width = composite.width, params.height = composite.height;
  params.color = PngColor::rgba;
  const std::vector<uint8_t> png =
      encodePng(params, {composite.pixels, composite.height, int64_t{composite.width} * 4});
  zip.add(kPreviewFile, png, options.date);
  const std::string manifest = manifestJson(all, result.films, options.createdAt);
  zip.add("manifesto.json", {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()}, options.date);
  const std::string notes = productionNotes(all, result.findings);
  zip.add("notas-de-producao.txt", {reinterpret_cast<const uint8_t*>(notes.data()), notes.size()}, options.date);
  // Entries go in as films, preview, manifest and notes, then finish.
  zip.finish();

  const FilmGeometry& g = result.films.geometry;
  // The name counts the document's channels, not the films written.
  result.zipName = filmSlug(job.artName) + "-separacao-" + std::to_string(job.doc.channels.size()) + "-canais.zip";
  result.message = "ZIP baixado: " + std::to_string(result.films.films.size()) + " fotolito(s) de " +
                   std::to_string(g.filmW) + " × " + std::to_string(g.filmH) + " px a " + plain(job.settings.dpi) +
                   " DPI (mesma origem e escala), prévia composta, manifesto e notas.";
  return result;
}

}  // namespace kp
