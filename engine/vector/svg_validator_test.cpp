/*
 * Checks validateSvg on one document shaped like the program's own output and on one broken
 * document per problem. Each check compares the exact error texts and their order.
 */
#include "engine/vector/svg_validator.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

// A root that passes every root check: a width in mm, a unitless height and a four-number view
// box.
const std::string kRoot = "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10mm\" height=\"5\" viewBox=\"0 0 10 5\">";

TEST(SvgValidator, AcceptsTheProgramsOwnOutput) {
  // The XML declaration and the comment before the root are accepted. The two fills differ only in
  // case, so they count as one colour.
  const SvgValidation v = validateSvg("<?xml version=\"1.0\"?>\n<!-- ok -->\n" + kRoot +
                                      "<title>t</title><path d=\"M0,0l1,1z\" fill=\"#AABBCC\"/><path d=\"M1 1L2 2\" "
                                      "fill=\"#aabbcc\"/></svg>");
  EXPECT_TRUE(v.ok);
  EXPECT_TRUE(v.errors.empty());
  EXPECT_EQ(v.paths, 2);
  EXPECT_EQ(v.colors, 1);
  EXPECT_EQ(v.viewBox, (std::array<double, 4>{0, 0, 10, 5}));
  EXPECT_EQ(v.width, "10mm");
  EXPECT_EQ(v.height, "5");
}

TEST(SvgValidator, ReportsEveryProblemInOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> errors;
  };
  // Each list is the full error sequence: whole-text checks first, then tag errors in document
  // order, then summary checks. The <a> case yields three texts: the substring check, its start
  // tag and its end tag. Single quotes give only the malformed error, because the attribute list
  // is then never checked for a missing d. The invalid 1pt width is still stored, so no
  // missing-size error follows it.
  const Case cases[] = {
      {"  \n", {"SVG vazio"}},
      {"<!DOCTYPE svg>" + kRoot + "<path d=\"M0 0L1 1\"/></svg>", {"declarações XML não permitidas (DOCTYPE/ENTITY/CDATA)"}},
      {kRoot + "<a><path d=\"M0 0L1 1\"/></a></svg>",
       {"elemento não permitido (imagem, script, referência ou estilo)", "elemento não permitido: <a>", "elemento não permitido: <a>"}},
      {kRoot + "<path d=\"M0 0L1 1\" onclick=\"x\"/></svg>",
       {"atributo de evento não permitido", "atributo não permitido em <path>: onclick"}},
      {kRoot + "<path d=\"M0 0L1 1\" fill=\"url(#a)\"/></svg>",
       {"referência externa ou dado embutido não permitido", "cor inválida: url(#a)"}},
      {kRoot + "<path d=\"M0 0L1 1\" fill='#000000'/></svg>", {"atributos mal formados em <path>"}},
      {kRoot + "<path d=\"\" fill=\"#00000\"/><path fill=\"#000000\"/></svg>",
       {"dados de caminho inválidos", "cor inválida: #00000", "dados de caminho inválidos"}},
      {kRoot + "<svg><path d=\"M0 0L1 1\"/></svg></svg>", {"<svg> aninhado", "o SVG precisa de exatamente uma raiz <svg>"}},
      {kRoot + "<path d=\"M0 0L1 1\"/></title></svg>", {"fechamento fora de ordem: </title>"}},
      {kRoot + "<path d=\"M0 0L1 1\"/>", {"elementos não fechados"}},
      {"<svg width=\"1pt\" height=\"2\" viewBox=\"0 0 1\"><path d=\"M0 0L1 1\"/></svg>",
       {"width inválido: 1pt", "viewBox inválido", "sem viewBox"}},
      {"<svg viewBox=\"0 0 1 1\"></svg>", {"sem largura/altura", "nenhum caminho vetorial"}},
  };
  for (const Case& c : cases) {
    const SvgValidation v = validateSvg(c.text);
    EXPECT_EQ(v.errors, c.errors) << c.text;
    // Every case holds at least one error, so none may be ok.
    EXPECT_FALSE(v.ok);
  }
}

}  // namespace
}  // namespace kp
