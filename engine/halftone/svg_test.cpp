/*
 * Checks the SVG writer against exact expected text. A table of values pins the number rounding of
 * appendHundredths. Two-dot plans pin the circle and square paths and the fills: given ink,
 * missing ink and per-dot colour. A tiny black plan pins the embedded-PNG header and note.
 */
#include "engine/halftone/svg.h"

#include <gtest/gtest.h>

#include "engine/halftone/test_plans.h"

namespace kp {
namespace {

TEST(SvgNumber, RoundsHalvesUpAndWritesTheShortestForm) {
  // The cases −0.5 → "0" and −312.5 → "-3.12" show that halves round toward positive infinity, not
  // away from zero.
  const std::pair<double, const char*> cases[] = {{1250, "12.5"}, {100, "1"}, {1, "0.01"}, {10, "0.1"}, {-0.4, "0"},
                                                  {-0.5, "0"},    {-0.6, "-0.01"}, {312.5, "3.13"}, {-312.5, "-3.12"},
                                                  {123456789, "1234567.89"}};
  for (const auto& [v, text] : cases) {
    std::string s;
    appendHundredths(s, v);
    EXPECT_EQ(s, text) << v;
  }
}

// Two dots at (0.25, 0.5) and (1.0, 0.5) cm with sizes 0.125 and 0.0625 cm on a 0.1 cm cell. rgb,
// when set, gives the first dot #ff00aa and the second #010203.
HalftonePlan twoDots(DotShape shape, std::optional<Rgb8> ink, bool colours) {
  HalftonePlan plan;
  plan.kind = PlanKind::dots;
  plan.widthCm = 1.5, plan.heightCm = 1;
  plan.shape = shape, plan.ink = ink, plan.angleDeg = 0;
  plan.dots = {{0.25f, 1.0f}, {0.5f, 0.5f}, {0.125f, 0.0625f}, {}, 0.1, {}};
  if (colours) plan.dots.rgb = {255, 0, 170, 1, 2, 3};
  plan.dotCount = 2;
  return plan;
}

TEST(HalftoneSvg, WritesTheExactTextOfDotPlans) {
  const char* head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1.5cm" height="1cm" viewBox="0 0 150 100"><title>Halftone Brava Serigrafia</title>)";
  const std::string circles = "M18.75 50a6.25 6.25 0 1 0 12.5 0a6.25 6.25 0 1 0 -12.5 0z"
                              "M96.88 50a3.13 3.13 0 1 0 6.25 0a3.13 3.13 0 1 0 -6.25 0z";
  const SvgResult mono = planToSvg(twoDots(DotShape::circle, Rgb8{255, 0, 170}, false));
  EXPECT_EQ(mono.svg, std::string(head) + "<path fill=\"#ff00aa\" d=\"" + circles + "\"/></svg>");
  EXPECT_FALSE(mono.hybrid);
  EXPECT_EQ(mono.note, "SVG totalmente vetorial: cada ponto é uma curva; fundo transparente.");
  // Without ink the fill is #000000, found just after the header and the 6 characters of "<path ".
  EXPECT_EQ(planToSvg(twoDots(DotShape::circle, std::nullopt, false)).svg.find("fill=\"#000000\""), std::string(head).size() + 6);

  const SvgResult perDot = planToSvg(twoDots(DotShape::square, std::nullopt, true));
  EXPECT_EQ(perDot.svg, std::string(head) +
                            R"(<path fill="#ff00aa" d="M18.75 43.75L31.25 43.75L31.25 56.25L18.75 56.25z"/>)"
                            R"(<path fill="#010203" d="M96.88 46.88L103.13 46.88L103.13 53.13L96.88 53.13z"/></svg>)");
}

TEST(HalftoneSvg, EmbedsTheBlackPlanAsAPng) {
  HalftonePlan plan;
  plan.kind = PlanKind::black;
  plan.widthCm = 2.5, plan.heightCm = 1.25;
  plan.raster = Raster(4, 2);
  const SvgResult out = planToSvg(plan);
  EXPECT_TRUE(out.hybrid);
  // rfind starting from 0 returning 0 asserts that the SVG starts with this text.
  EXPECT_EQ(out.svg.rfind(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="2.5cm" height="1.25cm" viewBox="0 0 4 2"><image width="4" height="2" preserveAspectRatio="none" xlink:href="data:image/png;base64,iVBORw0KGgo)", 0), 0u);
  EXPECT_EQ(out.note, "SVG com a arte como imagem PNG embutida (4 × 2 px): não é vetorial. A transparência entre os pontos do preto é preservada.");
}

}  // namespace
}  // namespace kp
