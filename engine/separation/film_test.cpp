/*
 * Tests for the film pipeline: pixel geometry and file naming, the label bitmap, the findings
 * checked before export, the manifest and production notes, the strict layer SVG validator, path
 * rescaling and the vector-layer ZIP. Each test builds its own inputs from createSeparation,
 * filmGeometry or the bundled test logo, so no test depends on another or on the order they run
 * in. Expected strings are the exact Portuguese text users see, so rewording a message means
 * updating the matching assertion here.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/json.h"
#include "engine/separation/film_export.h"
#include "engine/separation/film_geometry.h"
#include "engine/separation/film_inspection.h"
#include "engine/separation/layer_svg.h"
#include "engine/separation/test_art.h"
#include "engine/separation/vector_layers.h"
#include "engine/separation/separation_ops.h"

namespace kp {
namespace {

TEST(FilmGeometry, ThirtyByFortyAtSixHundred) {
  // 300 mm at 600 DPI is 300 / 25.4 × 600 ≈ 7086.6, rounded to 7087 px, and the 15 mm margin is
  // 354.3, rounded to 354 px; the film adds one margin on each side, so 7087 + 2 × 354 = 7795 and
  // 9449 + 708 = 10157.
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
  // Names are the one-based index padded to two digits, then a lowercase slug in which runs of
  // other characters become one hyphen and a trailing run is dropped; a name with no letters or
  // digits left, as in the third case, falls back to "canal".
  EXPECT_EQ(filmFileName(2, "Azul-petróleo"), "03-azul-petroleo.png");
  EXPECT_EQ(filmFileName(0, "Vermelho (parte 2)"), "01-vermelho-parte-2.png");
  EXPECT_EQ(filmFileName(9, "  ★ "), "10-canal.png");
  // Ç and à reduce to c and a, while ß is dropped rather than turned into letters.
  EXPECT_EQ(filmSlug("Ação Çà ß x"), "acao-ca-x");
  EXPECT_EQ(filmSlug("Cafe\xCC\x81"), "cafe");  // decomposed accent
}

// The label's pixels come from the bundled outlines: the same bits in both builds.
TEST(FilmGeometry, LabelBitsAreTheSameEverywhere) {
  const FilmGeometry g = filmGeometry({.artWidthMm = 300, .artHeightMm = 400, .marginMm = 15, .dpi = 600});
  const FilmLabel label = filmLabel(g, filmLabelText("Camiseta São João", 2, 5, "Azul-petróleo", FilmPolarity::positive, 600));
  // A running multiply-xor hash over every ink byte pins the exact bitmap, and the byte sum shows
  // that a real amount of it is inked; changing the outlines, the layout or the label size changes
  // the expected hash.
  uint32_t hash = 2166136261u, inked = 0;
  for (uint8_t v : label.ink) hash = (hash ^ v) * 16777619u, inked += v;
  EXPECT_EQ(label.width, 2056);
  EXPECT_GT(inked, 10000u);
  EXPECT_EQ(hash, 4261151131u);
}

TEST(FilmInspection, Table) {
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#ff0000", "#0000ff"});
  doc.channels[0].halftone.enabled = true;
  // Channel 0 (red, screened) has 20 % coverage, and channel 1 (blue) has none but is marked as
  // graded.
  InspectionInput in{.coverage = {0.2, 0}, .graded = {false, true}};
  const auto codes = [](const std::vector<InspectionFinding>& f) {
    std::string out;
    for (const auto& x : f) out += x.code + " ";
    return out;
  };
  FilmSettings s{.artWidthMm = 300, .artHeightMm = 200, .marginMm = 10, .dpi = 300};
  std::vector<InspectionFinding> f = inspectFilms(doc, s, in);
  // The string lists finding codes in the order inspectFilms returns them, so the assertion checks
  // both which checks fire and their order.
  EXPECT_EQ(codes(f), "empty graded lpi margin align ");
  // 300 DPI / 45 LPI ≈ 6.67 px per halftone cell, printed with one decimal as 6.7; this is a
  // warning, so export is still allowed below.
  EXPECT_EQ(f[2].message, "“Vermelho”: 45 LPI a 300 DPI dá só 6.7 px por ponto — aumente o DPI ou diminua a linhatura.");
  EXPECT_FALSE(blocksExport(f));
  // With marks off and a dark fabric, "marks" and "white" appear and "margin" is no longer
  // reported.
  s.marks = false;
  in.darkFabric = true;
  EXPECT_EQ(codes(inspectFilms(doc, s, in)), "empty graded lpi marks white align ");
  // 400 × 600 mm at 1200 DPI is about 18898 × 28346 px ≈ 535.7 million pixels, reported as 536
  // million against the 72 million limit, and this finding blocks export.
  s = {.artWidthMm = 400, .artHeightMm = 600, .marginMm = 15, .dpi = 1200};
  f = inspectFilms(doc, s, in);
  EXPECT_EQ(f[0].message, "A arte teria 536 milhões de pixels por canal (limite do navegador: 72 milhões). Diminua o DPI ou o tamanho.");
  EXPECT_TRUE(blocksExport(f));
  // A document with no channels still gets the memory finding first, followed by "channels".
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
  // The film width is the art plus two margins: 300 + 2 × 15 = 330 mm; artePx.x is the 15 mm
  // margin in pixels at 600 DPI, the same 354 as in the geometry test.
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

// Each bad input only has to include its expected message among the errors, because the validator
// collects every problem it finds instead of stopping at the first.
TEST(LayerSvg, StrictRules) {
  const std::string ok =
      R"x(<?xml version="1.0"?><!-- c --><svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="5mm" viewBox="0 0 10 5">)x"
      R"x(<title>A</title><path d="M0 0L1 1Z" fill="#ff0000"/><path d="M2 2L3 3Z" fill="#00ff00"/></svg>)x";
  const LayerValidation v = validateLayerSvg(ok);
  EXPECT_TRUE(v.valid()) << (v.errors.empty() ? "" : v.errors[0]);
  EXPECT_EQ(v.paths, 2);
  EXPECT_EQ(v.fills, 2);
  // Some inputs trigger several errors; for example "<svg><title></svg></title>" reports the
  // out-of-order closing tag and also leaves <svg> open at the end.
  const std::pair<std::string, std::string> bad[] = {
      {"  ", "SVG vazio"},
      {R"x(<!DOCTYPE svg><svg/>)x", "declarações XML não permitidas (DOCTYPE/ENTITY/CDATA)"},
      {R"x(<svg><image/></svg>)x", "elemento não permitido (imagem, script, referência ou estilo)"},
      {R"x(<svg onload="x()"></svg>)x", "atributo de evento não permitido"},
      {R"x(<svg><path fill="url(#g)"/></svg>)x", "referência externa ou dado embutido não permitido"},
      {R"x(<svg><g></g></svg>)x", "elemento não permitido: <g>"},
      {R"x(<svg><title></svg></title>)x", "fechamento fora de ordem: </svg>"},
      {R"x(<svg><svg></svg></svg>)x", "<svg> aninhado"},
      {R"x(<path d="M0 0"/>)x", "<path> fora do <svg>"},
      {R"x(<svg width=10></svg>)x", "atributos mal formados em <svg>"},
      {R"x(<svg><path d="M0 0" stroke="#000000"/></svg>)x", "atributo não permitido em <path>: stroke"},
      {R"x(<svg><path fill="red"/></svg>)x", "cor inválida: red"},
      {R"x(<svg><path d="M0 0 ; x"/></svg>)x", "dados de caminho inválidos"},
      {R"x(<svg viewBox="0 0 -1 5"></svg>)x", "viewBox inválido"},
      {R"x(<svg width="3furlongs"></svg>)x", "width inválido: 3furlongs"},
      {R"x(<svg></svg><svg></svg>)x", "o SVG precisa de exatamente uma raiz <svg>"},
      {R"x(<svg>)x", "elementos não fechados"},
      {R"x(<svg width="1" height="1"></svg>)x", "sem viewBox"},
      {R"x(<svg viewBox="0 0 1 1"></svg>)x", "sem largura/altura"},
      {R"x(<svg></svg>)x", "nenhum caminho vetorial"},
  };
  for (const auto& [svg, error] : bad) {
    const auto errors = validateLayerSvg(svg).errors;
    EXPECT_NE(std::find(errors.begin(), errors.end(), error), errors.end()) << svg << " → " << error;
  }
}

TEST(LayerSvg, RescaleAcceptsOnlyMovableCommands) {
  // The x values (even positions) are scaled by 2 and the y values by 0.5, so L10 5 becomes L 20
  // 2.5 and the cubic's three points are scaled pair by pair.
  EXPECT_EQ(*rescalePathData("M0 0L10 5C1 2 3 4 5 6Z", 2, 0.5), "M 0 0 L 20 2.5 C 2 1 6 2 10 3 Z");
  // The minus sign starts a second number, so 1.005 and -2e1 are read apart; 1.005 rounds to two
  // decimals as 1 and -2e1 is written as -20.
  EXPECT_EQ(*rescalePathData("m1.005-2e1", 1, 1), "m 1 -20");
  EXPECT_FALSE(rescalePathData("M0 0A5 5 0 0 1 10 10", 1, 1));  // an elliptical arc cannot be scaled safely
  // An odd number of coordinates cannot form x,y pairs, and H is not among the accepted commands,
  // so both are rejected.
  EXPECT_FALSE(rescalePathData("M0 0L1", 1, 1));
  EXPECT_FALSE(rescalePathData("M0 0H5", 1, 1));
}

TEST(VectorLayers, EveryChannelTracedInRegister) {
  const Raster logo = testLogo(240, 160);
  SeparationDoc doc = createSeparation(SeparationMode::spot, testLogoPalette());
  // An extra channel with no source colours never gets ink, which makes the fourth layer the empty
  // case.
  doc.channels.push_back({.id = "c9", .name = "Vazio", .color = "#123456"});
  const SeparationResult r = separate(logo.view(), doc, 0.5);
  const std::vector<VectorLayer> layers = vectorLayers(r, doc, 120, 80);
  // One layer per channel, empty or not; the viewBox is the separation raster size (240 × 160),
  // while width and height carry the requested millimetre size.
  ASSERT_EQ(layers.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(layers[i].svg) << layers[i].note;
    EXPECT_EQ(layers[i].viewBox, "0 0 240 160");
    EXPECT_TRUE(validateLayerSvg(*layers[i].svg).valid());
    EXPECT_NE(layers[i].svg->find("width=\"120mm\" height=\"80mm\""), std::string::npos);
  }
  EXPECT_FALSE(layers[3].svg);
  EXPECT_EQ(layers[3].note, "canal vazio (nenhum pixel cobre ≥ 50 %): nada a vetorizar");
  std::vector<uint8_t> zip;
  // The ZIP name counts only the layers that have an SVG (3), and the message also reports the one
  // without a vector.
  const VectorZipResult z = writeVectorLayersZip(layers, "Logo", 120, 80, {}, appendTo(zip));
  EXPECT_EQ(z.zipName, "logo-camadas-vetoriais-3.zip");
  EXPECT_EQ(z.message,
            "ZIP com 3 camada(s) vetorial(is), mesmo viewBox e origem; 1 camada(s) sem vetor (veja o manifesto). O vetor parte "
            "da prévia da separação; o contorno é o de ≥ 50 % de cobertura de cada canal.");
  // Stored ZIP entry names appear as plain bytes, so searching the raw archive finds the SVG path
  // and the manifest name.
  const std::string text(zip.begin(), zip.end());
  EXPECT_NE(text.find("svg/02-amarelo-f0c814.svg"), std::string::npos);
  EXPECT_NE(text.find("manifesto-vetor.json"), std::string::npos);
}

}  // namespace
}  // namespace kp
