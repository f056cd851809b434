#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/json.h"
#include "engine/separation/film_export.h"
#include "engine/separation/film_geometry.h"
#include "engine/separation/film_inspection.h"
#include "engine/separation/separation_ops.h"

namespace kp {
namespace {

TEST(FilmGeometry, ThirtyByFortyAtSixHundred) {
  const FilmGeometry g = filmGeometry({.artWidthMm = 300, .artHeightMm = 400, .marginMm = 15, .dpi = 600});
  EXPECT_EQ(g.margin, 354);
  EXPECT_EQ(g.artW, 7087);
  EXPECT_EQ(g.artH, 9449);
  EXPECT_EQ(g.filmW, 7795);
  EXPECT_EQ(g.filmH, 10157);
  EXPECT_EQ(filmLabel(g, "arte").height, 94);
  // A narrow margin leaves no room for a label.
  EXPECT_TRUE(filmLabel(filmGeometry({.artWidthMm = 50, .artHeightMm = 50, .marginMm = 1, .dpi = 300}), "x").ink.empty());
}

TEST(FilmGeometry, FileNames) {
  EXPECT_EQ(filmFileName(2, "Azul-petróleo"), "03-azul-petroleo.png");
  EXPECT_EQ(filmFileName(0, "Vermelho (parte 2)"), "01-vermelho-parte-2.png");
  EXPECT_EQ(filmFileName(9, "  ★ "), "10-canal.png");
  EXPECT_EQ(filmSlug("Ação Çà ß x"), "acao-ca-x");
  EXPECT_EQ(filmSlug("Cafe\xCC\x81"), "cafe");  // decomposed accent
}

// The label's pixels come from the bundled outlines: the same bits in both builds.
TEST(FilmGeometry, LabelBitsAreTheSameEverywhere) {
  const FilmGeometry g = filmGeometry({.artWidthMm = 300, .artHeightMm = 400, .marginMm = 15, .dpi = 600});
  const FilmLabel label = filmLabel(g, filmLabelText("Camiseta São João", 2, 5, "Azul-petróleo", FilmPolarity::positive, 600));
  uint32_t hash = 2166136261u, inked = 0;
  for (uint8_t v : label.ink) hash = (hash ^ v) * 16777619u, inked += v;
  EXPECT_EQ(label.width, 2056);
  EXPECT_GT(inked, 10000u);
  EXPECT_EQ(hash, 4261151131u);
}

TEST(FilmInspection, Table) {
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#ff0000", "#0000ff"});
  doc.channels[0].halftone.enabled = true;
  InspectionInput in{.coverage = {0.2, 0}, .graded = {false, true}};
  const auto codes = [](const std::vector<InspectionFinding>& f) {
    std::string out;
    for (const auto& x : f) out += x.code + " ";
    return out;
  };
  FilmSettings s{.artWidthMm = 300, .artHeightMm = 200, .marginMm = 10, .dpi = 300};
  std::vector<InspectionFinding> f = inspectFilms(doc, s, in);
  EXPECT_EQ(codes(f), "empty graded lpi margin align ");
  EXPECT_EQ(f[2].message, "“Vermelho”: 45 LPI a 300 DPI dá só 6.7 px por ponto — aumente o DPI ou diminua a linhatura.");
  EXPECT_FALSE(blocksExport(f));
  s.marks = false;
  in.darkFabric = true;
  EXPECT_EQ(codes(inspectFilms(doc, s, in)), "empty graded lpi marks white align ");
  s = {.artWidthMm = 400, .artHeightMm = 600, .marginMm = 15, .dpi = 1200};
  f = inspectFilms(doc, s, in);
  EXPECT_EQ(f[0].message, "A arte teria 536 milhões de pixels por canal (limite do navegador: 72 milhões). Diminua o DPI ou o tamanho.");
  EXPECT_TRUE(blocksExport(f));
  EXPECT_EQ(codes(inspectFilms(createSeparation(SeparationMode::spot, {}), s, {})), "memory channels ");
}

TEST(FilmPackage, ManifestAndNotes) {
  FilmJob job;
  job.doc = createSeparation(SeparationMode::cmyk, {});
  job.doc.white.enabled = true;
  job.artName = "Arte";
  job.settings = {.artWidthMm = 300, .artHeightMm = 187.5, .marginMm = 15, .dpi = 600};
  FilmExportResult films;
  films.geometry = filmGeometry(job.settings);
  films.films.push_back({kBaseFileName, "Base branca", 0, "sólido"});
  const JsonValue m = parseJson(manifestJson(job, films, "2026-01-02T03:04:05Z"), "manifesto");
  EXPECT_EQ(m.find("metodo")->string, "CMYK aproximado (sem perfil ICC)");
  EXPECT_EQ(m.find("fotolito")->find("larguraMm")->number, 330);
  EXPECT_EQ(m.find("fotolito")->find("artePx")->find("x")->number, 354);
  EXPECT_EQ(m.find("baseBranca")->find("arquivo")->string, "canais/00-base-branca.png");
  EXPECT_EQ(m.find("configuracoes")->find("cmyk")->find("inkLimit")->number, 3);
  const std::string notes = productionNotes(job, {});
  EXPECT_NE(notes.find("Fotolito: 300 × 187.5 mm de arte + 15 mm de margem, 600 DPI, escala 100 %, positivo."), std::string::npos);
  EXPECT_NE(notes.find("\n  0. Base branca (choke 0.3 mm)\n  1. Ciano (#00a0e0) — retícula 45 LPI, 15°, circle\n"),
            std::string::npos);
  EXPECT_NE(notes.find("Avisos:\n  nenhum\n"), std::string::npos);
}

}  // namespace
}  // namespace kp
