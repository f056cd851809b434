/*
 * Tests the SVG import, the XML reader beneath it and the writer applied to its result. Inputs are
 * built as text, run through importSvg, and checked against exact objects, exact Portuguese
 * failure messages and per-reason skip counts. Most tests are tables of cases that share one loop.
 * Because the messages and the writer output are compared byte for byte, any change of wording or
 * attribute order shows up here.
 */
#include "engine/vector/svg_import.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/svg_writer.h"
#include "engine/vector/xml_reader.h"

namespace kp {
namespace {

// Wraps `inner` in an SVG root that carries the SVG namespace. The default root attributes give a
// 100 by 50 viewBox; passing `root` replaces them entirely, so a caller that sets width and height
// gets no viewBox.
std::string svg(const std::string& inner, const std::string& root = "viewBox=\"0 0 100 50\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + inner + "</svg>";
}

// Returns the UserError message, or an empty string when the import succeeds. Any other exception
// type propagates and fails the test.
std::string failureOf(const std::string& text) {
  try {
    (void)importSvg(text);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// Looks up one skip reason by its exact text and returns its count, or 0 when the reason is
// absent.
int64_t skipped(const SvgImportResult& r, const std::string& reason) {
  for (const auto& [text, n] : r.skipped)
    if (text == reason) return n;
  return 0;
}

// Each malformed input must fail inside importSvg with exactly the message paired with it. An
// internal DOCTYPE subset is refused even when it is empty or written in lower case.
TEST(XmlReader, RefusesDeclarationsAndSyntaxErrorsWithTheirTexts) {
  struct Case {
    std::string text, message;
  };
  const std::string internal =
      "Este SVG define entidades XML próprias (DOCTYPE interno), o que não é aceito por segurança. Exporte o arquivo "
      "de novo como SVG 1.1 simples.";
  const Case cases[] = {
      {"<!DOCTYPE svg [<!ENTITY a \"b\">]><svg/>", internal},
      {"<!doctype svg [ ]><svg/>", internal},
      {"<!ENTITY a \"b\"><svg/>", "Este SVG tem declarações XML não permitidas (ENTITY/ELEMENT)."},
      {"<svg><!-- x", "Arquivo SVG inválido: comentário sem fim."},
      {"<?xml version", "Arquivo SVG inválido: instrução sem fim."},
      {"<svg><![CDATA[x", "Arquivo SVG inválido: bloco CDATA sem fim."},
      {"<!DOCTYPE svg", "Arquivo SVG inválido: DOCTYPE sem fim."},
      {"<svg></ svg>", "Arquivo SVG inválido: fechamento de elemento mal formado."},
      {"<svg><g></svg>", "Arquivo SVG inválido: </svg> fora de ordem."},
      {"<svg>< g/></svg>", "Arquivo SVG inválido: elemento mal formado."},
      {"<svg width=\"1\"", "Arquivo SVG inválido: <svg> sem fim."},
      {"<svg 1=\"1\"/>", "Arquivo SVG inválido: atributo mal formado em <svg>."},
      {"<svg width/>", "Arquivo SVG inválido: atributo sem valor em <svg>."},
      {"<svg width=1/>", "Arquivo SVG inválido: valor sem aspas em <svg>."},
      {"<svg width=\"1/>", "Arquivo SVG inválido: valor sem fim em <svg>."},
      {"<svg width=\"<\"/>", "Arquivo SVG inválido: \"<\" dentro de um atributo de <svg>."},
      {"<svg a=\"1\" a='2'/>", "Arquivo SVG inválido: atributo repetido em <svg>."},
      {"<svg><g>", "Arquivo SVG inválido: <g> não foi fechado."},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.text), c.message) << c.text;
  // One byte past kSvgMaxBytes is refused for size alone, even though the content is only spaces.
  EXPECT_EQ(failureOf(std::string(kSvgMaxBytes + 1, ' ')), "Arquivo SVG grande demais (mais de 30 MB).");
}

// Only the XML entities and numeric references are decoded. NUL, a lone surrogate and a value
// above the Unicode range vanish, &nbsp; and a bare & stay as text, and &#x1F600; becomes its four
// UTF-8 bytes.
TEST(XmlReader, DecodesReferencesButDropsNulSurrogatesAndOutOfRangeValues) {
  std::string out;
  appendDecoded(out, "&lt;&amp;&#65;&#x42;&#0;&#xD800;&#x110000;&nbsp;&#x1F600;&");
  EXPECT_EQ(out, "<&AB&nbsp;\xF0\x9F\x98\x80&");
}

// 100000 nested groups would overflow the stack of a recursive reader; the path at the bottom must
// still come through.
TEST(XmlReader, DeepNestingIsReadWithoutRecursion) {
  std::string text = "<svg viewBox=\"0 0 10 10\">";
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) text += "<g>";
  text += "<path d=\"M0 0L5 5Z\"/>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  text += "</svg>";
  const SvgImportResult r = importSvg(text);
  ASSERT_EQ(r.document.objects.size(), 1u);
  // The same depth with a transform on every level stops at the transform length limit, cleanly.
  std::string transformed = "<svg viewBox=\"0 0 10 10\">";
  for (int i = 0; i < depth; ++i) transformed += "<g transform=\"translate(1)\">";
  transformed += "<path d=\"M0 0L5 5Z\"/>";
  for (int i = 0; i < depth; ++i) transformed += "</g>";
  transformed += "</svg>";
  // Each level adds one translate to the combined list, so the list passes the default
  // 2048-character limit long before the path. The path is then skipped and counted once, and the
  // import fails because nothing is left.
  EXPECT_EQ(failureOf(transformed),
            "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas). Descartado: "
            "transformação inválida (elemento ignorado): 1.");
}

// Each case must yield one object equal to `expected`, field for field. When `reason` is
// non-empty, that reason must also be counted exactly once.
TEST(SvgImport, InheritanceAndTransformTable) {
  const char* gradients =
      "<defs><linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#123456\" stop-color=\"#ffffff\"/>"
      "<stop offset=\"1\" stop-color=\"#000\"/></linearGradient></defs>";
  struct Case {
    std::string inner;
    VectorObject expected;
    std::string reason;
  };
  auto object = [](std::string d, std::string fill) {
    VectorObject o;
    o.id = "o1";
    o.d = std::move(d);
    o.fill = std::move(fill);
    return o;
  };
  std::vector<Case> cases;
  // A style declaration of `inherit` takes the group's red rather than the default black.
  cases.push_back({"<g fill=\"red\"><path d=\"M0 0L1 1\" style=\"fill: inherit\"/></g>", object("M0 0L1 1", "#ff0000"), ""});
  // The first stop's `style` colour wins over its own stop-color attribute, so the flat fill is
  // #123456 and not #ffffff.
  cases.push_back({std::string(gradients) + "<path d=\"M0 0L1 1\" fill=\"url(#g)\"/>",
                   [&] {
                     VectorObject o = object("M0 0L1 1", "#123456");
                     // Index 0 in the document's gradients, the only gradient here.
                     o.fillGradient = 0;  // also kept whole for drawing
                     return o;
                   }(),
                   "degradê (virou cor sólida)"});
  // A url() naming no gradient falls back to black and is counted as a reference.
  cases.push_back({"<path d=\"M0 0L1 1\" fill=\"url(#nada)\"/>", object("M0 0L1 1", "#000000"),
                   "preenchimento por padrão/referência (virou preto)"});
  // chartreuse is missing from the name table, so it counts as an unknown colour.
  cases.push_back({"<path d=\"M0 0L1 1\" fill=\"chartreuse\"/>", object("M0 0L1 1", "#000000"), "cor não reconhecida (virou preto)"});
  {
    // Expected values: transforms are joined parent first, and currentColor takes the group's
    // `color`. The group's opacity 0.6 and the style's 0.5 (the !important is tolerated) give 0.3.
    // fill-opacity 50% gives 0.5, and an unknown fill-rule leaves fillRule unset.
    VectorObject o = object("M0 0L1 1", "#00ff00");
    o.transform = "translate(10 20) scale(2)";
    o.fillOpacity = 0.5;
    o.opacity = 0.3;
    cases.push_back({"<g transform=\"translate(10 20)\" opacity=\"0.6\" color=\"lime\"><path d=\"M0 0L1 1\" "
                     "transform=\"scale(2)\" fill=\"currentColor\" fill-opacity=\"50%\" style=\"opacity:.5 !important\" "
                     "fill-rule=\"x\"/></g>",
                     o, ""});
  }
  {
    // display:none on the group hides the child, and the element id becomes the name. The rgba
    // alpha becomes strokeOpacity, 0.7mm is 0.7*96/25.4, about 2.646 px, and the newline and space
    // runs in d collapse to single spaces.
    VectorObject o = object("M0 0 L1 1", "none");
    o.stroke = "#0000ff";
    o.strokeWidth = 2.646;  // 0.7 mm
    o.strokeOpacity = 0.5;
    o.strokeLinecap = "round";
    o.name = "linha_1";
    o.hidden = true;
    cases.push_back({"<g style=\"display:none\"><path id=\"linha_1\" d=\"M0   0\nL1 1\" fill=\"none\" "
                     "stroke=\"rgba(0, 0, 255, 0.5)\" stroke-width=\"0.7mm\" stroke-linecap=\"round\"/></g>",
                     o, ""});
  }
  {
    // A nested svg's x and y become a translate placed before its own transform. An absent fill
    // gives black.
    VectorObject o = object("M0 0L1 1", "#000000");
    o.transform = "translate(5 6) rotate( 45 )";
    o.fillRule = "evenodd";
    cases.push_back({"<svg x=\"5\" y=\"6\" transform=\"rotate( 45 )\"><path d=\"M0 0L1 1\" fill-rule=\"evenodd\"/></svg>", o, ""});
  }
  // The <a> wrapper does not block its path. The expected 0.502 is the hex alpha 128/255 rounded,
  // since the attribute value 2 clamps to 1 in parseFraction.
  cases.push_back({"<a href=\"https://x\"><path d=\"M0 0L1 1\" fill=\"#ABCDEF80\" fill-opacity=\"2\"/></a>",
                   [&] {
                     VectorObject o = object("M0 0L1 1", "#abcdef");
                     o.fillOpacity = 0.502;
                     return o;
                   }(),
                   ""});
  for (const Case& c : cases) {
    const SvgImportResult r = importSvg(svg(c.inner));
    ASSERT_EQ(r.document.objects.size(), 1u) << c.inner;
    // On a mismatch the written SVG of the whole document is printed to show what was imported.
    EXPECT_EQ(r.document.objects[0], c.expected) << c.inner << "\n" << writeSvg(r.document, {"", true});
    if (!c.reason.empty()) {
      EXPECT_EQ(skipped(r, c.reason), 1) << c.inner;
    }
  }
}

// Each basic shape must become exactly this path data, written with up to three decimals.
TEST(SvgImport, ShapesBecomePathData) {
  struct Case {
    std::string element, d;
  };
  const Case cases[] = {
      {"<rect x=\"1\" y=\"2\" width=\"10\" height=\"5\"/>", "M1 2H11V7H1Z"},
      {"<rect width=\"10\" height=\"6\" rx=\"2\"/>", "M2 0H8A2 2 0 0 1 10 2V4A2 2 0 0 1 8 6H2A2 2 0 0 1 0 4V2A2 2 0 0 1 2 0Z"},
      {"<rect width=\"10\" height=\"6\" rx=\"9\" ry=\"1\"/>", "M5 0H5A5 1 0 0 1 10 1V5A5 1 0 0 1 5 6H5A5 1 0 0 1 0 5V1A5 1 0 0 1 5 0Z"},
      {"<circle cx=\"5\" cy=\"5\" r=\"2.5\"/>", "M2.5 5A2.5 2.5 0 1 0 7.5 5A2.5 2.5 0 1 0 2.5 5Z"},
      {"<ellipse cx=\"1in\" cy=\"0\" rx=\"1\" ry=\"2\"/>", "M95 0A1 2 0 1 0 97 0A1 2 0 1 0 95 0Z"},
      {"<line x1=\"0\" y1=\"0\" x2=\"3\" y2=\"4\" stroke=\"red\"/>", "M0 0L3 4"},
      {"<polyline points=\"0,0 1,1 2,0 9\"/>", "M0 0L1 1L2 0"},
      {"<polygon points=\"0 0,1 1 2 0\"/>", "M0 0L1 1L2 0Z"},
  };
  for (const Case& c : cases) {
    const SvgImportResult r = importSvg(svg(c.element));
    ASSERT_EQ(r.document.objects.size(), 1u) << c.element;
    EXPECT_EQ(r.document.objects[0].d, c.d) << c.element;
  }
  // Zero width, a negative radius and a points list of only three numbers each yield an empty
  // path. The file therefore fails with no skip list appended.
  EXPECT_EQ(failureOf(svg("<rect width=\"0\" height=\"5\"/><circle r=\"-1\"/><polygon points=\"1 2 3\"/>")),
            "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas).");
}

// Covers root sizing, the title text and the failures that stop an import before any objects.
TEST(SvgImport, SizeTitleAndFailures) {
  const SvgImportResult r = importSvg(
      svg("<title>  Logo &amp; cia  </title><path d=\"M0 0L1 1\"/>", "width=\"210.00049mm\" height=\"297mm\""));
  // The written width is rounded to 210mm, while the viewBox below keeps the exact unrounded value
  // in px.
  EXPECT_EQ(r.document.width, "210mm");
  EXPECT_EQ(r.document.height, "297mm");
  EXPECT_EQ(r.document.viewBox, (std::array<double, 4>{0, 0, 210.00049 * 96 / 25.4, 297 * 96 / 25.4}));
  // The title is trimmed and its &amp; decoded.
  EXPECT_EQ(r.document.title, "Logo & cia");
  // A percentage width is ignored, and the viewBox size becomes the plain width and height.
  const SvgImportResult v = importSvg(svg("<path d=\"M0 0L1 1\"/>", "viewBox=\"0,0,40,30\" width=\"100%\""));
  EXPECT_EQ(v.document.width, "40");
  EXPECT_EQ(v.document.height, "30");
  // A root other than svg, or two top-level svg elements, count as no SVG root.
  EXPECT_EQ(failureOf("<g/>"), "O arquivo não é um SVG (falta a raiz <svg>).");
  EXPECT_EQ(failureOf("<svg/><svg/>"), "O arquivo não é um SVG (falta a raiz <svg>).");
  // A zero-width viewBox and an infinite width give no usable size.
  EXPECT_EQ(failureOf(svg("<path d=\"M0 0L1 1\"/>", "viewBox=\"0 0 0 10\" width=\"1e999\" height=\"5\"")),
            "O SVG não informa o tamanho (viewBox ou largura/altura).");
  EXPECT_EQ(failureOf(svg("<text>Olá</text>")),
            "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas). Descartado: "
            "texto (converta em curvas antes de exportar): 1.");
  // Metadata alone counts as no shapes, and no skip list is appended since nothing was dropped.
  EXPECT_EQ(failureOf(svg("<desc>só isto</desc>")),
            "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas).");
}

// The prologue uses a PUBLIC DOCTYPE without an internal subset, which the reader accepts, unlike
// the cases refused above.
TEST(SvgImport, HostileCorpusLeavesOnlyPathsAfterReSerialising) {
  const std::string hostile = svg(
      "<script>alert(1)</script><style>path{fill:red}</style><style> </style>"
      "<image href=\"data:image/png;base64,AAAA\"/><foreignObject><div>html</div></foreignObject>"
      "<use href=\"#p\"/><iframe src=\"x\"/><video/><audio/><text>oi</text><x:evil xmlns:x=\"u\"><path d=\"M0 0L9 9\"/></x:evil>"
      "<a href=\"javascript:alert(1)\"><path id=\"p\" d=\"M0 0L1 1\" onclick=\"alert(1)\" clip-path=\"url(#c)\"/></a>"
      "<svg:path d=\"M0 0L2 2\" onload=\"x()\" fill=\"url(http://evil/x.svg#a)\"/>"
      "<path d=\"M0 0L1e999 1\"/><path d=\"M0 0L1 1\" transform=\"perspective(2)\"/>"
      "<path d=\"M0 0L1 1\" transform=\"rotate(1 2)\"/><path d=\"M0 0 L 1 1; drop\"/>"
      "<marquee/><path d=\"M 5 5\"/>",
      "xmlns:svg=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" onload=\"alert(1)\"");
  const SvgImportResult r = importSvg("<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">" +
                                      hostile);
  // Two objects survive: the path inside <a>, and svg:path, whose prefix is bound to the SVG
  // namespace.
  ASSERT_EQ(r.document.objects.size(), 2u);
  // The invalid-path count covers the 1e999 number and the ';' text. The transform count covers
  // perspective() and the two-argument rotate.
  const std::pair<const char*, int64_t> expected[] = {
      {"script (removido)", 1},          {"estilo CSS (<style>)", 1},
      {"imagem embutida", 1},            {"conteúdo HTML embutido", 2},
      {"referência <use>", 1},           {"mídia", 2},
      {"texto (converta em curvas antes de exportar)", 1},
      {"recorte, máscara ou filtro (ignorado)", 1},
      {"preenchimento por padrão/referência (virou preto)", 1},
      {"caminho com dados inválidos", 2}, {"transformação inválida (elemento ignorado)", 2},
      {"elemento <marquee> não suportado", 1},
  };
  for (const auto& [reason, n] : expected) EXPECT_EQ(skipped(r, reason), n) << reason;
  // The "--" in the comment text cannot stay as written inside an XML comment, and the expected
  // output below shows the bytes it is written as.
  const std::string out = writeSvg(r.document, {"Criado no KolmiPro -- teste", true});
  // Only the kept element id stands between the editor's file and the output allow-list.
  EXPECT_EQ(validateSvg(out).errors, std::vector<std::string>{"atributo não permitido em <path>: id"}) << out;
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Criado no KolmiPro \xE2\x80\x94 teste -->\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">\n"
            "<path id=\"p\" d=\"M0 0L1 1\" fill=\"#000000\"/>\n<path d=\"M0 0L2 2\" fill=\"#000000\"/>\n</svg>\n");
}

// maxObjects is 10, so two of the twelve paths are counted as skipped. Ids start at o1, so the
// last kept object is o10.
TEST(SvgImport, ObjectLimit) {
  std::string inner;
  for (int i = 0; i < 12; ++i) inner += "<path d=\"M0 0L1 1\"/>";
  const SvgImportResult r = importSvg(svg(inner), {10, 2048});
  EXPECT_EQ(r.document.objects.size(), 10u);
  EXPECT_EQ(skipped(r, "objetos além de 60.000"), 2);
  EXPECT_EQ(r.document.objects.back().id, "o10");
}

// The writer emits a fixed attribute order and escapes the title. The name is written as id. The
// hidden object is left out by default; with the second option set it is written with
// display="none", without id or stroke, and its fill-opacity and opacity of 1 are omitted.
TEST(SvgWriter, AttributeOrderEscapingAndHiddenObjects) {
  VectorDocument doc{"210mm", "100", {0, -1.5, 210, 100}, "A \"<b>\" & c", {}, {}};
  VectorObject a;
  a.id = "o1", a.name = "n", a.d = "M0 0L1 1", a.fill = "#ff0000", a.fillRule = "evenodd", a.fillOpacity = 0.5;
  a.stroke = "#000000", a.strokeWidth = 2, a.strokeOpacity = 0.25, a.strokeLinejoin = "round", a.strokeLinecap = "butt";
  a.opacity = 0.75, a.transform = "scale(2)";
  VectorObject b = a;
  b.id = "o2", b.name = "", b.stroke = "", b.hidden = true, b.fillOpacity = 1, b.opacity = 1, b.fillRule = "", b.transform = "";
  doc.objects = {a, b};
  const std::string body =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"210mm\" height=\"100\" viewBox=\"0 -1.5 210 100\">\n"
      "<title>A &quot;&lt;b&gt;&quot; &amp; c</title>\n"
      "<path id=\"n\" d=\"M0 0L1 1\" fill=\"#ff0000\" fill-rule=\"evenodd\" fill-opacity=\"0.5\" stroke=\"#000000\" "
      "stroke-width=\"2\" stroke-opacity=\"0.25\" stroke-linejoin=\"round\" stroke-linecap=\"butt\" opacity=\"0.75\" "
      "transform=\"scale(2)\"/>\n";
  EXPECT_EQ(writeSvg(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "</svg>\n");
  EXPECT_EQ(writeSvg(doc, {"", true}), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body +
                                           "<path d=\"M0 0L1 1\" fill=\"#ff0000\" display=\"none\"/>\n</svg>\n");
}

}  // namespace
}  // namespace kp
