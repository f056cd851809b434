// Hostile and real-world SVG files: each is refused with its message or imported to a bounded
// document. The large cases are built at sizes where a reader whose cost grew with the square of the
// input would take minutes; here they finish with the rest of the suite.
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/xml_reader.h"

namespace kp {
namespace {

// Wraps content in a root that declares the SVG and XLink namespaces and a 100 by 50 view box, so
// every case has a size and only its inner content varies.
std::string svg(const std::string& inner) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 100 50\">" +
         inner + "</svg>";
}

// "" when imported; the message otherwise.
std::string outcome(const std::string& text, SvgImportResult* result = nullptr) {
  // Only UserError is caught, so any other exception escapes and fails the test. The result is
  // written only on success, so after a refusal *result keeps whatever the caller put there.
  try {
    SvgImportResult r = importSvg(text);
    if (result) *result = std::move(r);
    return "";
  } catch (const UserError& e) {
    return e.what();
  }
}

// Looks up one reason in the result's ordered list of (reason, count) pairs and returns 0 when
// that reason was never reported.
int64_t skipped(const SvgImportResult& r, const std::string& reason) {
  for (const auto& [text, n] : r.skipped)
    if (text == reason) return n;
  return 0;
}

// One closed 9 by 9 square. Most cases add it once, so an import that keeps it holds exactly one
// object.
const std::string kSquare = "<path d=\"M0 0h9v9z\"/>";

std::string repeat(const std::string& piece, int64_t times) {
  std::string out;
  // Reserves the whole size at once, so the 70000 copies of kSquare in the last case append
  // without reallocating.
  out.reserve(piece.size() * static_cast<size_t>(times));
  for (int64_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Nested <use> references doubling at each level: a few kilobytes that expand to 2^40 copies where
// references are followed. The import drops every <use>.
std::string useBomb() {
  // Level 0 is one square and each level i holds two <use> of level i-1. The text grows by one
  // short <g> per level, while level 40 would stand for 2^40 squares.
  std::string defs = "<defs><path id=\"l0\" d=\"M0 0h1v1z\"/>";
  for (int i = 1; i <= 40; ++i) {
    const std::string prev = "#l" + std::to_string(i - 1);
    defs += "<g id=\"l" + std::to_string(i) + "\"><use xlink:href=\"" + prev + "\"/><use xlink:href=\"" + prev + "\"/></g>";
  }
  // The trailing kSquare is the only shape outside <defs> and <use>, so the expected object count
  // is 1.
  return svg(defs + "</defs><use xlink:href=\"#l40\"/>" + kSquare);
}

TEST(SvgHostile, RefusedOrImportedWithinBounds) {
  // objects is checked only when message is empty; it defaults to 1 because most cases keep just
  // kSquare.
  struct Case {
    std::string name, text, message;  // message "" = imported
    int64_t objects = 1;
  };
  // 200000 attributes, a0 through a199999, on one <g>. A reader that compared each new attribute
  // with all earlier ones would do about 2*10^10 comparisons.
  std::string manyAttributes = "<g";
  for (int i = 0; i < 200000; ++i) manyAttributes += " a" + std::to_string(i) + "=\"1\"";
  std::string manyNames;
  // 200000 distinct unknown element names, each a new skip reason until the reason list is capped.
  for (int i = 0; i < 200000; ++i) manyNames += "<x" + std::to_string(i) + "/>";
  // A little-endian byte order mark followed by "<svg" in UTF-16. The length is given because the
  // text holds NUL bytes that would end a C string.
  const std::string utf16("\xFF\xFE<\0s\0v\0g\0", 10);
  // 200 pieces of "translate(1 1) " make a 3000-character transform that is refused. Its path is
  // the only shape, so the refusal message must name that reason.
  const std::string longTransform = "<path transform=\"" + repeat("translate(1 1) ", 200) + "\" d=\"M0 0h9v9z\"/>";
  const std::vector<Case> cases{
      {"use bomb", useBomb(), ""},
      {"200k attributes", svg(manyAttributes + ">" + kSquare + "</g>"), ""},
      {"200k unknown names", svg(manyNames + kSquare), ""},
      {"2 MB of & without ;", svg("<title>" + std::string(2 << 20, '&') + "</title><g id=\"" + std::string(1 << 20, '&') +
                                  "\">" + kSquare + "</g>"),
       ""},
      {"repeated attribute among many", svg(manyAttributes + " a1=\"2\">" + kSquare + "</g>"),
       "Arquivo SVG inválido: atributo repetido em <g>."},
      {"UTF-16", utf16, "Este SVG está em UTF-16, que não é aceito. Salve o arquivo de novo em UTF-8."},
      {"UTF-16 without mark", std::string("<\0s\0v\0g\0", 8), "Este SVG está em UTF-16, que não é aceito. Salve o arquivo de novo em UTF-8."},
      {"only a too long transform", svg(longTransform),
       "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas). Descartado: "
       "transformação inválida (elemento ignorado): 1."},
      {"only text and an image", svg("<text>a</text><image href=\"x.png\"/>"),
       "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas). Descartado: texto "
       "(converta em curvas antes de exportar): 1; imagem embutida: 1."},
      {"70k paths", svg(repeat(kSquare, 70000)), "", 60000},
  };
  for (const Case& c : cases) {
    SvgImportResult r;
    // The case name is streamed into any failure, so a failing case in this table is identified.
    EXPECT_EQ(outcome(c.text, &r), c.message) << c.name;
    if (c.message.empty()) EXPECT_EQ(static_cast<int64_t>(r.document.objects.size()), c.objects) << c.name;
  }
}

// 5000 distinct unknown names exceed both the importer's cap on reasons and the validator's cap on
// texts.
TEST(SvgHostile, ReportsAndValidatorKeepOnlyTheFirstTexts) {
  std::string manyNames;
  for (int i = 0; i < 5000; ++i) manyNames += "<x" + std::to_string(i) + "/>";
  SvgImportResult r;
  ASSERT_EQ(outcome(svg(manyNames + kSquare), &r), "");
  // 100 named reasons plus the single overflow reason make 101 entries.
  EXPECT_EQ(r.skipped.size(), 101u);
  EXPECT_EQ(skipped(r, "elemento <x0> não suportado"), 1);
  // x0 through x99 get their own reasons, and the remaining 4900 elements are counted under the
  // overflow reason.
  EXPECT_EQ(skipped(r, "outros elementos não suportados"), 4900);

  // The validator counts all 5000 errors but keeps only kSvgValidationTexts of their texts,
  // starting with the first.
  const SvgValidation v = validateSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1mm\" height=\"1mm\" "
                                      "viewBox=\"0 0 1 1\">" + manyNames + kSquare + "</svg>");
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.errorCount, 5000);
  EXPECT_EQ(static_cast<int64_t>(v.errors.size()), kSvgValidationTexts);
  EXPECT_EQ(v.errors[0], "elemento não permitido: <x0>");
}

// Editors write a gradient's stops once and reference them from the gradients that use them.
TEST(SvgHostile, GradientsTakeTheirStopsThroughReferenceChains) {
  // "a" takes its stop through xlink:href and "b" takes it through href by way of "a", so a radial
  // gradient uses a linear one's stops. loop1 and loop2 name each other, and "own" has both a stop
  // of its own and an href.
  const std::string defs =
      "<defs><linearGradient id=\"stops\"><stop offset=\"0\" stop-color=\"#123456\"/></linearGradient>"
      "<linearGradient id=\"a\" xlink:href=\"#stops\" x1=\"0\" x2=\"1\"/>"
      "<radialGradient id=\"b\" href=\"#a\"/>"
      "<linearGradient id=\"loop1\" href=\"#loop2\"/><linearGradient id=\"loop2\" href=\"#loop1\"/>"
      "<linearGradient id=\"own\" href=\"#stops\"><stop stop-color=\"#ff0000\"/></linearGradient></defs>";
  SvgImportResult r;
  ASSERT_EQ(outcome(svg(defs + "<path fill=\"url(#a)\" d=\"M0 0h9v9z\"/><path fill=\"url(#b)\" d=\"M0 0h9v9z\"/>"
                            "<path fill=\"url(#loop1)\" d=\"M0 0h9v9z\"/><path fill=\"url(#own)\" d=\"M0 0h9v9z\"/>"),
                    &r),
            "");
  // All four paths are kept, including the one whose fill fell back to black.
  ASSERT_EQ(r.document.objects.size(), 4u);
  // The object's flat fill is the first stop colour reached through the chain.
  EXPECT_EQ(r.document.objects[0].fill, "#123456");
  EXPECT_EQ(r.document.objects[1].fill, "#123456");
  EXPECT_EQ(r.document.objects[2].fill, "#000000");  // a cycle has no stops: black, reported
  EXPECT_EQ(r.document.objects[3].fill, "#ff0000");  // its own stops win
  // Only the cycle is reported. The others resolved to a colour.
  EXPECT_EQ(skipped(r, "preenchimento por padrão/referência (virou preto)"), 1);
  // A chain longer than the links followed ends without a colour.
  std::string chain = "<linearGradient id=\"g0\"><stop stop-color=\"#00ff00\"/></linearGradient>";
  // g0 holds the stop, and each of g1 through g100 names the one before it. From g100 the stop is
  // 100 links away, past the limit; from g10 it is 10 links away, within it.
  for (int i = 1; i <= 100; ++i)
    chain += "<linearGradient id=\"g" + std::to_string(i) + "\" href=\"#g" + std::to_string(i - 1) + "\"/>";
  // r is reused here, and a successful outcome replaces it with a fresh result.
  ASSERT_EQ(outcome(svg("<defs>" + chain + "</defs><path fill=\"url(#g100)\" d=\"M0 0h9v9z\"/>"
                        "<path fill=\"url(#g10)\" d=\"M0 0h9v9z\"/>"),
                    &r),
            "");
  EXPECT_EQ(r.document.objects[0].fill, "#000000");
  EXPECT_EQ(r.document.objects[1].fill, "#00ff00");
}

}  // namespace
}  // namespace kp
