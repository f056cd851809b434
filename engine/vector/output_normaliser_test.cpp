/*
 * Tests the normaliser and the path compaction it relies on. body wraps markup in an <svg> root,
 * and failureOf returns the UserError message a text raises, or empty when it raises none. The
 * tests check exact messages for refused input and exact output for a full file. They also check
 * numeric properties of compactPath output read back through tokenizePath.
 */
#include "engine/vector/output_normaliser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/error.h"
#include "engine/vector/path_compact.h"
#include "engine/vector/path_tokens.h"
#include "engine/vector/svg_number.h"
#include "engine/vector/svg_validator.h"

namespace kp {
namespace {

// The default root sets only width and height, the two attributes parse requires.
std::string body(const std::string& inner, const std::string& root = "width=\"100\" height=\"50\"") {
  return "<svg " + root + ">" + inner + "</svg>";
}

// Empty options: no physical size, no palette, contour tracer.
std::string failureOf(const std::string& text) {
  try {
    (void)normaliseTracerSvg(text, {});
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

TEST(OutputNormaliser, RefusesWhatATracerNeverWrites) {
  struct Case {
    std::string text, message;
  };
  // Each row trips a different check. "<svg>" fails the root test because no whitespace follows
  // the name, and translate(1e999,0) is refused as a transformation. The "caminho ilegível" row
  // passes the character screen, so its message comes from reading the path data after parse's own
  // checks.
  const Case cases[] = {
      {"<svg>", "saída do motor sem raiz <svg> reconhecível"},
      {"<div width=\"1\"></div>", "saída do motor sem raiz <svg> reconhecível"},
      {body("", "width=\"800px\" height=\"10\""), "dimensões inválidas na saída do motor"},
      {body("", "width=\"0\" height=\"10\""), "dimensões inválidas na saída do motor"},
      {body("", "width=\"1\" height=\"1\" style=\"x\""), "atributo inesperado no <svg>: style"},
      {body("", "width=\"1\" width=\"1\""), "atributo repetido: width"},
      {body("", "width=\"1\" height=1"), "atributos mal formados"},
      {body("", "xmlns=\"http://example.org\" width=\"1\" height=\"1\""), "namespace inesperado"},
      {body("<rect/>"), "conteúdo inesperado na saída do motor"},
      {body("texto"), "conteúdo inesperado na saída do motor"},
      {body("</g>"), "</g> sem grupo aberto"},
      {body("<g><g></g></g>"), "grupo aninhado ou vazio na saída do motor"},
      {body("<g/>"), "grupo aninhado ou vazio na saída do motor"},
      {body("<g opacity=\"1\"></g>"), "atributo inesperado em <g>: opacity"},
      {body("<g fill=\"red\"></g>"), "cor de preenchimento inválida"},
      {body("<path d=\"M0 0L1 1\" fill=\"#000\">"), "<path> sem fechamento"},
      {body("<path d=\"M0 0L1 1\" fill=\"#000\" id=\"a\"/>"), "atributo inesperado em <path>: id"},
      {body("<path d=\"M0 0L1 1;\" fill=\"#000\"/>"), "dados de caminho inválidos"},
      {body("<path d=\"M0 0L1 1\"/>"), "cor de preenchimento inválida"},
      {body("<path d=\"M0 0L1 1\" fill=\"#0000\"/>"), "cor de preenchimento inválida"},
      {body("<path d=\"M0 0L1 1\" fill=\"#000\" transform=\"scale(2)\"/>"), "transformação inesperada"},
      {body("<path d=\"M0 0L1 1\" fill=\"#000\" transform=\"translate(1e999,0)\"/>"), "transformação inesperada"},
      {body("<path d=\"5 5L1 1\" fill=\"#000\" transform=\"translate(1,0)\"/>"), "caminho ilegível"},
      {body("<g fill=\"#000\">"), "conteúdo inesperado na saída do motor"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.text), c.message) << c.text;
}

TEST(OutputNormaliser, FoldsGroupTranslationsExpandsFillsAndWritesTheFile) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- traced -->\n<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"2000\" height=\"800\"><g fill=\"#ABC\" transform=\"translate(10,5)\">"
      "<path d=\"M0 0L10 0L10 10Z\"/><path d=\"M1 1 C 2 3 4 5 6 1 Z\" transform=\"translate(1 1)\"/></g>"
      "<path d=\"M10 10 Z\" fill=\"#000000\"/></svg>";
  const NormalisedSvg out = normaliseTracerSvg(text, {250, 100, {}, Tracer::contour});
  // The first path gains the group offset (10,5), and the second gains (10,5) plus its own (1,1),
  // so M1 1 becomes M12,7 with its curve written relative. The third, M10 10 Z, draws nothing and
  // is gone.
  EXPECT_EQ(out.svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Vetorizado no Estúdio Brava Serigrafia com o traçador de contornos próprio. -->\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"250mm\" height=\"100mm\" viewBox=\"0 0 2000 800\">\n"
            "<path d=\"M10,5l10,0l0,10z\" fill=\"#aabbcc\"/>\n"
            "<path d=\"M12,7c1,2,3,4,5,0z\" fill=\"#aabbcc\"/>\n"
            "</svg>\n");
  // Two paths and one distinct fill. The 7 commands are M, l, l, z in the first path and M, c, z
  // in the second.
  EXPECT_EQ(out.stats, (NormaliseStats{2, 1, 7, static_cast<int64_t>(out.svg.size()), 2000, 800}));
  EXPECT_TRUE(validateSvg(out.svg).ok);
  const NormalisedSvg credited = normaliseTracerSvg(text, {0, 0, {{1, 2, 3}, {170, 187, 200}}, Tracer::color});
  EXPECT_NE(credited.svg.find("com o traçador de cores próprio"), std::string::npos);
  EXPECT_NE(credited.svg.find("width=\"2000\" height=\"800\" viewBox"), std::string::npos);
  // #aabbcc is (170,187,204), squared distance 16 from (170,187,200) and far from (1,2,3), so the
  // fill becomes #aabbc8. With no millimetre size, the traced numbers are written.
  EXPECT_NE(credited.svg.find("fill=\"#aabbc8\""), std::string::npos);
}

TEST(PathCompact, Cases) {
  struct Case {
    const char* in;
    const char* out;
  };
  // H and V become relative lines, with absolute H3 from x = -1 giving l4,0. Numbers are written
  // with commas and without leading zeros.
  const Case cases[] = {
      {"M0 0 L10 0 L20 0", "M0,0l20,0"},
      {"M0 0 L10 0 C12 0 15 0 20 0 L30 0", "M0,0l30,0"},            // flat curve merges with the lines
      {"M0 0 L10 0 L10 10", "M0,0l10,0l0,10"},                      // a corner stays
      {"M0.5 0.25 h-1.5 v2 H3 z", "M.5,.25l-1.5,0l0,2l4,0z"},
      {"m1 1 l1 0 m5 5 l0 1", "M1,1l1,0M7,6l0,1"},
      {"M0 0 C0 5 10 5 10 0 S 20 -5 20 0", "M0,0c0,5,10,5,10,0c0-5,10-5,10,0"},
      {"M0 0 Q5 10 10 0", "M0 0 Q5 10 10 0"},                       // kept as it came
      {"M0 0 L1-2L.5.5", "M0,0l1-2l-.5,2.5"},                       // the number grammar
      {"M0 0 L1e1 0 L2E1,0", "M0,0l20,0"},
      {"M0 0 L5 5 L5 5 L6 6", "M0,0l5,5l1,1"},      // a zero-length line is dropped where it stood
  };
  for (const Case& c : cases) EXPECT_EQ(compactPath(c.in), c.out) << c.in;
}

TEST(PathCompact, RoundingDoesNotDriftOverTenThousandTinySegments) {
  std::string d = "M0.003 0.001";
  double x = 0.003, y = 0.001;
  for (int i = 0; i < 10000; ++i) {
    // Alternating turns keep every segment from merging with its neighbour.
    x += 0.137;
    // Steps of 0.137 in x alternate -0.1 and +0.213 in y, so the direction turns at every joint.
    y += (i % 2 ? 0.213 : -0.1);
    d += (i % 2 ? " L" : " L") + formatNumber(x, {6, false}) + " " + formatNumber(y, {6, false});
  }
  const std::string out = compactPath(d);
  // Replay the written relative steps as a reader does.
  const auto tokens = *tokenizePath(out);
  double rx = 0, ry = 0;
  size_t i = 0;
  // The replay assumes every command carries exactly one coordinate pair, which holds for the M
  // and l this input produces.
  while (i < tokens.size()) {
    const char c = tokens[i++].command;
    const double a = tokens[i++].value, b = tokens[i++].value;
    if (c == 'M') rx = a, ry = b;
    else rx += a, ry += b;
  }
  // After 10000 relative steps, the end point must land within 0.01 of the exact sum.
  EXPECT_NEAR(rx, x, 0.01);
  EXPECT_NEAR(ry, y, 0.01);
}

TEST(PathCompact, CollinearMergeBoundsEveryAbsorbedVertex) {
  // A slow arc of tiny steps: each joint alone is within tolerance of its neighbours' line, but the
  // arc as a whole bows far more than that.
  std::string d = "M0 0";
  for (int i = 1; i <= 200; ++i) {
    // The arc y = 20 t (1 - t) rises to 5 at x = 50, while each step moves x by only 0.5, so
    // neighbouring joints are nearly collinear.
    const double t = i / 200.0;
    d += " L" + formatNumber(100 * t, {6, false}) + " " + formatNumber(20 * t * (1 - t), {6, false});
  }
  const auto tokens = *tokenizePath(compactPath(d));
  double x = 0, y = 0, worst = 0;
  size_t i = 0;
  while (i < tokens.size()) {
    const char c = tokens[i++].command;
    const double a = tokens[i++].value, b = tokens[i++].value;
    const double nx = c == 'M' ? a : x + a, ny = c == 'M' ? b : y + b;
    // The true curve between the two ends of each written line lies within tolerance.
    for (int k = 0; k <= 20 && c != 'M'; ++k) {
      const double px = x + (nx - x) * k / 20;
      const double t = px / 100;
      worst = std::max(worst, std::fabs(y + (ny - y) * k / 20 - 20 * t * (1 - t)));
    }
    x = nx, y = ny;
  }
  EXPECT_LT(worst, 0.06);
}

TEST(PathCompact, OffsetsAbsoluteCommandsAndALeadingRelativeMove) {
  // Absolute coordinates shift, while arc radii and flags do not. A relative path shifts only its
  // leading move, and packed arc flags "0110" come out split.
  EXPECT_EQ(applyOffset("M1 2 H3 V4 A5 5 0 0 1 6 7 l1 1 Z", 10, 20), "M11,22H13V24A5,5,0,0,1,16,27l1,1Z");
  EXPECT_EQ(applyOffset("m1 2 l1 1 m3 3", 10, 20), "m11,22l1,1m3,3");
  EXPECT_EQ(applyOffset("M0 0a1 1 0 0110 10", 1, 1), "M1,1a1,1,0,0,1,10,10");
}

TEST(OutputNormaliser, KeepsQuadraticAndArcPathsAndDropsPathsThatDrawNothing) {
  const std::string text = body(
      "<path d=\"M0 0 Q5 10 10 0\" fill=\"#000\"/><path d=\"M1 1A2 2 0 0 1 5 5\" fill=\"#000\"/>"
      "<path d=\"M10 10 Z\" fill=\"#000\"/><path d=\"\" fill=\"#000\"/>");
  // Quadratic and arc data come back as written while fills still expand. "M10 10 Z" and the empty
  // path are dropped, leaving two.
  const NormalisedSvg out = normaliseTracerSvg(text, {});
  EXPECT_EQ(out.stats.paths, 2);
  EXPECT_NE(out.svg.find("<path d=\"M0 0 Q5 10 10 0\" fill=\"#000000\"/>"), std::string::npos);
  EXPECT_NE(out.svg.find("<path d=\"M1 1A2 2 0 0 1 5 5\" fill=\"#000000\"/>"), std::string::npos);
}

}  // namespace
}  // namespace kp
