/*
 * Tests the whole check on small synthetic rasters. A table of cases, each built with canvas, fill
 * and dots, is run through checkPrint and checked by the case's own lambda. Separate tests cover
 * background detection, labelling of one huge component, thin-pixel counting against a brute-force
 * reference, refusal of bad input, and the JSON report and settings. Each case builds its raster
 * anew, so no state carries from one case to the next.
 */
#include "engine/check/print_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "engine/check/ink_components.h"
#include "engine/check/ink_mask.h"
#include "engine/check/thin_details.h"
#include "engine/check/check_findings.h"
#include "engine/check/check_json.h"
#include "engine/core/error.h"
#include "engine/core/json.h"

namespace kp {
namespace {

// The four channels in pixel byte order; the helpers copy all four from &c.r as one block.
struct Rgba {
  uint8_t r, g, b, a;
};
constexpr Rgba kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255}, kInk{20, 20, 20, 255};

Raster canvas(int32_t w, int32_t h, Rgba c) {
  Raster r(w, h);
  for (int64_t i = 0; i < int64_t{w} * h; ++i) std::copy_n(&c.r, 4, r.pixels.data() + 4 * i);
  return r;
}

// Fills [x0, x1) × [y0, y1).
void fill(Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgba c) {
  // Half-open ranges: fill(r, 100, 80, 300, 220, c) covers 200 × 140 pixels.
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) std::copy_n(&c.r, 4, r.pixel(x, y));
}

// `count` 3 × 3 dots (9 px) on a diagonal far from each other, the first at (x, y).
void dots(Raster& r, int32_t count, int32_t x, int32_t y) {
  // The dots step 60 px right and 50 px down, so no two touch and each is its own 9 px component.
  for (int32_t i = 0; i < count; ++i) fill(r, x + 60 * i, y + 50 * i, x + 60 * i + 3, y + 50 * i + 3, kInk);
}

// Points into the report's findings, or is nullptr when no finding has that id.
const CheckFinding* finding(const CheckReport& r, const std::string& id) {
  const auto it = std::find_if(r.findings.begin(), r.findings.end(), [&](const auto& f) { return f.id == id; });
  return it == r.findings.end() ? nullptr : &*it;
}

std::vector<std::string> ids(const CheckReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings) out.push_back(f.id);
  return out;
}

// Settings are, in order: native width, native height, print width in cm, minimum detail in mm,
// and an optional vector flag.
struct Case {
  const char* name;
  std::function<Raster()> image;
  CheckParams params;
  std::function<void(const CheckReport&)> expect;
};

// At 10 cm over 1000 px: 0.1 mm per pixel, speck limit 60 px, T = round(3 × 1.5) = 5.
// At 3000 native px and 10 cm the resolution is fine (762 DPI), so only the case's topic reports.
const Case kCases[] = {
    {"1000 px at 25 cm: 102 DPI, critical, thin details not measured (0.25 mm per pixel)",
     [] {
       Raster r = canvas(1000, 500, kClear);
       fill(r, 100, 100, 600, 400, kInk);
       return r;
     },
     {1000, 500, 25, 0.3},
     [](const CheckReport& r) {
       // 25 cm over 1000 px is 0.25 mm per pixel. Half of 0.3 mm is then 0.6 px, under 0.8, so
       // thin is reported as not measured next to the critical resolution.
       EXPECT_EQ(ids(r), (std::vector<std::string>{"dpi", "thin"}));
       const CheckFinding& dpi = r.findings[0];
       EXPECT_EQ(dpi.severity, Severity::critical);
       // 1000 px over 25 cm ÷ 2.54 = 9.84 in gives 101.6, shown rounded as 102.
       EXPECT_EQ(dpi.title, "Resolução efetiva: 102 DPI");
       EXPECT_EQ(dpi.detail,
                 "A 25 cm de largura, os 1.000 px viram 102 DPI (referência: 300). Até 8,5 cm de largura a imagem "
                 "chega a 300 DPI. Ampliar demais deixa as bordas serrilhadas ou borradas.");
       EXPECT_EQ(dpi.fix, (CheckFix{"halftone", "Ajustar o tamanho de impressão"}));
       EXPECT_EQ(r.findings[1].title, "Detalhes finos: não medidos");
       EXPECT_FALSE(r.findings[1].fix.has_value());
       EXPECT_EQ(r.worst, Severity::critical);
       EXPECT_DOUBLE_EQ(r.heightCm, 12.5);
     }},
    {"100 cm over 1000 px: 1 mm per pixel, not measured",
     [] { return canvas(1000, 1000, kClear); },
     {1000, 1000, 100, 0.3},
     [](const CheckReport& r) {
       const CheckFinding* thin = finding(r, "thin");
       ASSERT_NE(thin, nullptr);
       EXPECT_EQ(thin->severity, Severity::info);
       EXPECT_EQ(thin->detail,
                 "Com esta resolução de análise cada pixel vale 1 mm, grande demais para medir detalhes de 0,3 mm. "
                 "Reduza a largura de impressão ou aumente a resolução da imagem.");
       // At 1 mm per pixel, half the detail is 0.15 px, far below 0.8.
       EXPECT_FALSE(r.thin.measurable);
     }},
    {"opaque image with a uniform white border: solid background",
     [] {
       Raster r = canvas(400, 300, kWhite);
       fill(r, 100, 80, 300, 220, kInk);
       return r;
     },
     {3000, 2250, 2.54, 0.3},
     [](const CheckReport& r) {
       EXPECT_EQ(ids(r), (std::vector<std::string>{"dpi", "background"}));
       EXPECT_EQ(r.findings[0].severity, Severity::ok);
       // 2.54 cm is one inch, so 3000 native px give 3000 DPI.
       EXPECT_EQ(r.findings[0].title, "Resolução efetiva: 3.000 DPI");
       EXPECT_EQ(r.findings[0].detail, "A 2,54 cm de largura a imagem tem pixels suficientes (referência: 300 DPI).");
       EXPECT_EQ(r.findings[1].severity, Severity::warn);
       EXPECT_EQ(r.findings[1].title, "Fundo sólido (sem transparência)");
       EXPECT_EQ(r.findings[1].fix, (CheckFix{"fundo", "Remover fundo"}));
       EXPECT_TRUE(r.transparency.solidBackground);
       EXPECT_EQ(r.transparency.opaquePct, 100);
       EXPECT_EQ(r.worst, Severity::warn);
     }},
    {"opaque image without a uniform border: no transparency",
     [] {
       Raster r = canvas(400, 300, kWhite);
       // Each column gets its own red level from 0 to 255. Border samples therefore spread far
       // beyond 36 from their median, and no solid background is found.
       for (int32_t x = 0; x < 400; ++x) fill(r, x, 0, x + 1, 300, {static_cast<uint8_t>(x * 255 / 399), 90, 40, 255});
       return r;
     },
     {3000, 2250, 10, 0.3},
     [](const CheckReport& r) {
       const CheckFinding* bg = finding(r, "background");
       ASSERT_NE(bg, nullptr);
       EXPECT_EQ(bg->severity, Severity::info);
       EXPECT_EQ(bg->title, "Imagem sem transparência");
       EXPECT_FALSE(r.transparency.solidBackground);
     }},
    {"four isolated specks: counted, not reported",
     [] {
       Raster r = canvas(1000, 1000, kClear);
       fill(r, 600, 600, 900, 900, kInk);
       // Each 9 px dot is within the 60 px limit and under 1 % of the 90000 px block, so all four
       // count as specks. Four are counted without a finding, while the next case with five gets
       // one.
       dots(r, 4, 40, 40);
       return r;
     },
     {3000, 3000, 10, 0.3},
     [](const CheckReport& r) {
       EXPECT_EQ(r.residue.specks, 4);
       EXPECT_EQ(ids(r), (std::vector<std::string>{"dpi"}));
     }},
    {"five isolated specks: reported with their cells",
     [] {
       Raster r = canvas(1000, 1000, kClear);
       fill(r, 600, 600, 900, 900, kInk);
       dots(r, 5, 40, 40);  // at (40,40) (100,90) (160,140) (220,190): cell 0; (280,240): cell 1
       return r;
     },
     {3000, 3000, 10, 0.3},
     [](const CheckReport& r) {
       EXPECT_EQ(ids(r), (std::vector<std::string>{"dpi", "specks"}));
       const CheckFinding& f = r.findings[1];
       EXPECT_EQ(f.severity, Severity::warn);
       EXPECT_EQ(f.title, "Resíduos na imagem");
       EXPECT_EQ(f.detail, "5 pontos soltos menores que 0,6 mm².");
       EXPECT_EQ(f.fix, (CheckFix{"fundo", "Limpar com Apagar"}));
       // With 250 px cells on a 4 × 4 grid, the first four dots fall in column 0, row 0. The dot
       // at (280, 240) lies in column 1, row 0, which is cell 1.
       EXPECT_EQ(f.cells, (std::vector<int32_t>{0, 1}));
       EXPECT_EQ(r.cells[1].issues, kIssueSpecks);
     }},
    {"dense halftone dot field beside a solid area: a texture, not specks",
     [] {
       Raster r = canvas(1000, 1000, kClear);
       fill(r, 0, 0, 300, 300, kInk);
       // 2 × 2 dots every 6 px make 114 rows × 167 columns, 19038 components of 4 px each. That is
       // far more than 40 components, nearly all of them specks, so the pattern rule zeroes the
       // count.
       for (int32_t y = 320; y < 1000; y += 6)
         for (int32_t x = 0; x < 1000; x += 6) fill(r, x, y, x + 2, y + 2, kInk);
       return r;
     },
     {3000, 3000, 10, 0.3},
     [](const CheckReport& r) {
       EXPECT_EQ(r.residue.specks, 0);
       EXPECT_EQ(finding(r, "specks"), nullptr);
       EXPECT_EQ(finding(r, "residue"), nullptr);
     }},
    {"a vector document's resolution is fine at any width, whatever its nominal pixel size",
     [] {
       Raster r = canvas(1000, 1000, kClear);
       fill(r, 300, 300, 700, 700, kInk);
       return r;
     },
     {200, 200, 25, 0.3, true},
     [](const CheckReport& r) {
       // 200 native px over 25 cm would be about 20 DPI for a raster; the vector flag alone makes
       // the result fine.
       const CheckFinding* f = finding(r, "dpi");
       ASSERT_NE(f, nullptr);
       EXPECT_EQ(f->severity, Severity::ok);
       EXPECT_EQ(f->title, "Resolução: vetorial");
       EXPECT_EQ(f->detail, "A arte é vetorial: imprime nítida em qualquer largura.");
       EXPECT_FALSE(f->fix.has_value());
       // 84 % transparent: the 400 × 400 block is 160000 of the 1000000 pixels.
       EXPECT_EQ(checkSummary(r), "25 × 25 cm · vetorial · transparente 84% · parcial 0,0%");
     }},
    {"nearly invisible residue over 0.2 % of the pixels",
     [] {
       Raster r = canvas(1000, 1000, kClear);
       fill(r, 600, 600, 900, 900, kInk);
       // Alpha 10 lies in the faint range 1..24, so these pixels count as residue in cell 0. They
       // are not ink, because alpha 10 is below 128.
       fill(r, 100, 100, 160, 160, {200, 200, 200, 10});  // 3600 faint pixels in cell 0
       return r;
     },
     {3000, 3000, 10, 0.3},
     [](const CheckReport& r) {
       const CheckFinding* f = finding(r, "residue");
       ASSERT_NE(f, nullptr);
       EXPECT_EQ(f->detail, "3.600 pixels quase invisíveis (alfa ≤ 10%) que o RIP pode imprimir como poeira.");
       EXPECT_EQ(f->cells, (std::vector<int32_t>{0}));
       EXPECT_EQ(r.residue.faintPx, 3600);
     }},
    {"a 1 px hairline is thin, in the cells it crosses",
     [] {
       Raster r = canvas(2000, 1000, kClear);
       fill(r, 100, 100, 500, 500, kInk);     // rows 0-1, no thin pixel (its corners are within T of the core)
       fill(r, 100, 700, 1900, 701, kInk);  // row 2 (700 × 4 ÷ 1000), all four columns
       return r;
     },
     {6000, 3000, 20, 0.3},
     [](const CheckReport& r) {
       EXPECT_TRUE(r.thin.measurable);
       const CheckFinding* f = finding(r, "thin");
       ASSERT_NE(f, nullptr);
       EXPECT_EQ(f->severity, Severity::info);  // 1800 of 161800 ink pixels: 1.1 %
       EXPECT_EQ(f->detail,
                 "1,1% da arte tem traços ou pontos mais finos que 0,3 mm no tamanho de impressão. Eles podem não "
                 "transferir bem (DTF) nem fechar na tela (serigrafia). O limite real depende do seu processo: valide "
                 "com um teste.");
       // The hairline at row 700 of 1000 lies in grid row 2. Spanning x 100..1899 of 2000, it
       // crosses all four 500 px columns, which are cells 8 to 11.
       EXPECT_EQ(f->cells, (std::vector<int32_t>{8, 9, 10, 11}));
       // Ink is the 400 × 400 block, 160000 pixels, plus the 1800 hairline pixels; only the
       // hairline is thin.
       EXPECT_NEAR(r.thin.sharePct, 1800.0 / 161800 * 100, 1e-12);
     }},
    {"a white fringe ring around dark art on transparency is a halo",
     [] {
       Raster r = canvas(400, 400, kClear);
       // The 202 px white square at alpha 128 keeps a 1 px ring around the 200 px ink: 202² − 200²
       // = 804 translucent pixels.
       fill(r, 99, 99, 301, 301, {255, 255, 255, 128});
       // Each ring pixel touches opaque dark ink. Its colour differs from that ink by 3 × 235 =
       // 705, far over 90, so every translucent pixel is fringe.
       fill(r, 100, 100, 300, 300, kInk);
       return r;
     },
     {3000, 3000, 10, 0.3},
     [](const CheckReport& r) {
       const CheckFinding* f = finding(r, "halo");
       ASSERT_NE(f, nullptr);
       EXPECT_EQ(f->severity, Severity::warn);
       EXPECT_EQ(f->detail,
                 "804 pixels de borda (100% dos translúcidos) têm cor bem diferente da arte ao lado — comum quando o "
                 "fundo antigo deixa um contorno claro ou escuro. É uma estimativa: confira ampliando as bordas.");
       EXPECT_EQ(f->fix, (CheckFix{"fundo", "Refinar a remoção de fundo"}));
       // The ring runs along 100 px of each edge cell; its corners (1 px per cell) stay under the limit of 30.
       EXPECT_EQ(f->cells, (std::vector<int32_t>{1, 2, 4, 7, 8, 11, 13, 14}));
       EXPECT_EQ(r.halo.fringePx, 804);
     }},
};

TEST(PrintCheck, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Raster image = c.image();
    c.expect(checkPrint(image.view(), c.params));
  }
}

TEST(PrintCheck, SolidBackgroundIsNotInk) {
  Raster r = canvas(400, 300, kWhite);
  fill(r, 100, 80, 300, 220, kInk);
  const auto bg = solidBackground(r.view());
  ASSERT_TRUE(bg.has_value());
  EXPECT_EQ(*bg, (Rgb{255, 255, 255}));
  // Only the 200 × 140 dark block differs from white by more than 36; the white border and
  // surround are not ink.
  EXPECT_EQ(inkMask(r.view(), bg).inkCount, 200 * 140);
}

// A serpentine through the whole 2048 × 2048 raster is one component of about 2 million pixels,
// whose labelling would need millions of nested calls if it recursed.
TEST(PrintCheck, HugeSingleComponent) {
  constexpr int32_t n = 2048;
  Raster r = canvas(n, n, kClear);
  // Even rows are full strokes, and one connector pixel on alternating sides joins each to the
  // next, so the whole raster forms one snake.
  for (int32_t y = 0; y < n; y += 2) fill(r, 0, y, n, y + 1, kInk);
  for (int32_t y = 1; y < n; y += 2) {
    const int32_t x = (y / 2) % 2 == 0 ? n - 1 : 0;
    fill(r, x, y, x + 1, y + 1, kInk);
  }
  const InkMask mask = inkMask(r.view(), std::nullopt);
  const InkComponents c = labelInk(mask);
  ASSERT_EQ(c.areas.size(), 1u);
  // 1024 full rows of 2048 px, plus 1024 connector pixels.
  EXPECT_EQ(c.areas[0], int64_t{n / 2} * n + n / 2);
  const CheckReport report = checkPrint(r.view(), {n, n, 20, 0.3});
  EXPECT_EQ(report.residue.specks, 0);
  // 20 cm over 2048 px is about 0.098 mm per pixel, so 1 px strokes are far below 0.3 mm.
  EXPECT_GT(report.thin.sharePct, 99);  // 1 px strokes at 0.1 mm per pixel
}

// A square of ink against a direct reference: its distance to paper is 3 × (offset from the nearest
// edge + 1), the core is where that reaches T, and a pixel is thin when its 3-4 distance to every
// core pixel, 4·min(dx, dy) + 3·|dx − dy|, exceeds T. One small T (one-byte distances) and one large
// T (two-byte distances).
TEST(PrintCheck, ThinPixelsMatchReference) {
  for (const auto& [side, coreDistance] : {std::pair{20, 30}, std::pair{200, 300}}) {
    SCOPED_TRACE(coreDistance);
    // A 7 px transparent margin gives the square paper on every side.
    const int32_t margin = 7, n = side + 2 * margin;
    Raster r = canvas(n, n, kClear);
    fill(r, margin, margin, margin + side, margin + side, kInk);
    std::vector<std::pair<int32_t, int32_t>> core;
    // For side 20 and T 30, an edge offset of at least 9 gives 3 × 10 = 30. Only the centre 2 × 2
    // block is core, and the same holds for side 200 and T 300.
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        if (3 * (std::min({x, y, side - 1 - x, side - 1 - y}) + 1) >= coreDistance) core.emplace_back(x, y);
    int64_t expected = 0;
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        int32_t best = INT32_MAX;
        for (const auto& [cx, cy] : core) {
          const int32_t dx = std::abs(x - cx), dy = std::abs(y - cy);
          best = std::min(best, 4 * std::min(dx, dy) + 3 * std::abs(dx - dy));
        }
        expected += best > coreDistance;
      }
    // Both asserts keep the comparison meaningful: a core exists, and some pixels are thin.
    ASSERT_FALSE(core.empty());
    ASSERT_GT(expected, 0);
    CellTable cells{};
    // Builds the mask from alpha, with no background, and uses the same T as the reference.
    EXPECT_EQ(countThinPixels(inkMask(r.view(), std::nullopt), coreDistance, CellGrid::of(n, n), cells), expected);
  }
}

TEST(PrintCheck, RefusesBadInput) {
  const Raster image = canvas(10, 10, kInk);
  // nativeW 0 fails the size check, which runs before the range checks. Widths of 0 and 1001 cm,
  // and a 5.5 mm detail, fall outside their ranges.
  const std::pair<CheckParams, const char*> cases[] = {
      {{0, 10, 25, 0.3}, "Não foi possível ler a imagem."},
      {{10, 10, 0, 0.3}, "Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm."},
      {{10, 10, 1001, 0.3}, "Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm."},
      {{10, 10, 25, 5.5}, "Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm."},
  };
  for (const auto& [params, message] : cases) {
    try {
      (void)checkPrint(image.view(), params);
      ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // 399 bytes for a 10 × 10 raster at stride 40, one byte short of the 400 that validation
  // requires.
  const RasterView truncated{std::span<const uint8_t>(image.pixels).first(399), 10, 10, 40};
  EXPECT_THROW((void)checkPrint(truncated, {10, 10, 25, 0.3}), UserError);
}

TEST(PrintCheck, ReportJson) {
  Raster r = canvas(400, 300, kWhite);
  fill(r, 100, 80, 300, 220, kInk);
  const JsonValue v = parseJson(checkReportJson(checkPrint(r.view(), {3000, 2250, 2.54, 0.3})), "bad");
  EXPECT_EQ(v.find("widthCm")->number, 2.54);
  EXPECT_EQ(v.find("effectiveDpi")->number, 3000);
  EXPECT_EQ(v.find("transparency")->find("opaquePct")->number, 100);
  EXPECT_TRUE(v.find("transparency")->find("solidBackground")->boolean);
  EXPECT_TRUE(v.find("thin")->find("measurable")->boolean);
  EXPECT_EQ(v.find("residue")->find("specks")->number, 0);
  const auto& cells = v.find("cells")->items;
  ASSERT_EQ(cells.size(), 16u);
  // Cells are row-major on a 4 × 4 grid, so cell 6 is row 1, column 2.
  EXPECT_EQ(cells[6].find("col")->number, 2);
  EXPECT_EQ(cells[6].find("row")->number, 1);
  EXPECT_TRUE(cells[6].find("issues")->items.empty());
  const auto& findings = v.find("findings")->items;
  // Two findings, dpi then background. The dpi finding has no fix, so its JSON has no fix key.
  ASSERT_EQ(findings.size(), 2u);
  const JsonValue& bg = findings[1];
  EXPECT_EQ(bg.find("id")->string, "background");
  EXPECT_EQ(bg.find("severity")->string, "warn");
  EXPECT_EQ(bg.find("severityLabel")->string, "Atenção");
  EXPECT_EQ(bg.find("title")->string, "Fundo sólido (sem transparência)");
  EXPECT_EQ(bg.find("fix")->find("tool")->string, "fundo");
  EXPECT_EQ(bg.find("fix")->find("label")->string, "Remover fundo");
  EXPECT_EQ(findings[0].find("fix"), nullptr);
  EXPECT_EQ(v.find("worst")->string, "warn");
  // Height is 2.54 × 2250 ÷ 3000 = 1.905 cm, shown as 1,9.
  EXPECT_EQ(v.find("summary")->string, "2,54 × 1,9 cm · 3.000 DPI efetivos · transparente 0% · parcial 0,0%");
}

// Issue names in the cells, in the fixed order thin, halo, specks, residue.
TEST(PrintCheck, ReportJsonCellIssues) {
  Raster r = canvas(400, 400, kClear);
  fill(r, 99, 99, 301, 301, {255, 255, 255, 128});
  fill(r, 100, 100, 300, 300, kInk);
  // On 400 px with 100 px cells, cell 1 covers x 100..199 and y 0..99. Both this faint square and
  // the halo's top edge at y 99 fall in it.
  fill(r, 110, 10, 170, 70, {200, 200, 200, 10});  // faint residue in cell 1, beside the halo
  const JsonValue v = parseJson(checkReportJson(checkPrint(r.view(), {3000, 3000, 10, 0.3})), "bad");
  const auto& issues = v.find("cells")->items[1].find("issues")->items;
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].string, "halo");
  EXPECT_EQ(issues[1].string, "residue");
}

TEST(PrintCheck, ParamsJson) {
  // The vector flag is optional and defaults to false.
  EXPECT_EQ(parseCheckParams(R"j({"nativeW":3000,"nativeH":2000,"widthCm":25.5,"minDetailMm":0.3})j"),
            (CheckParams{3000, 2000, 25.5, 0.3}));
  EXPECT_TRUE(parseCheckParams(R"j({"nativeW":3,"nativeH":2,"widthCm":25,"minDetailMm":0.3,"vector":true})j").vector);
  // Refused: a missing key, a fractional nativeW, a zero nativeW, a string value, a numeric vector
  // flag, an array and empty input.
  const char* bad[] = {R"j({"nativeW":3000,"nativeH":2000,"widthCm":25})j",
                       R"j({"nativeW":30.5,"nativeH":2000,"widthCm":25,"minDetailMm":0.3})j",
                       R"j({"nativeW":0,"nativeH":2000,"widthCm":25,"minDetailMm":0.3})j",
                       R"j({"nativeW":3000,"nativeH":2000,"widthCm":"25","minDetailMm":0.3})j",
                       R"j({"nativeW":3,"nativeH":2,"widthCm":25,"minDetailMm":0.3,"vector":1})j", "[1]", ""};
  for (const char* text : bad) EXPECT_THROW((void)parseCheckParams(text), UserError) << text;
}

}  // namespace
}  // namespace kp
