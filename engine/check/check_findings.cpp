/*
 * Turns a filled CheckReport and the extra pass counts into ordered findings and a one-line
 * summary, in Portuguese with Brazilian number formatting. checkFindings always starts with the
 * resolution finding. Background, halo, residue and thin then each add one finding or none. A
 * finding's cells are read from the issue bits already set in report.cells, so cellIssues must
 * have filled them first. severityId and severityLabel give the machine and display names the JSON
 * writer uses.
 */
#include "engine/check/check_findings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.h"

namespace kp {

// The fallback after the switch covers values outside the enumerators.
const char* severityId(Severity s) {
  switch (s) {
    case Severity::ok: return "ok";
    case Severity::info: return "info";
    case Severity::warn: return "warn";
    case Severity::critical: return "critical";
  }
  return "ok";
}

const char* severityLabel(Severity s) {
  switch (s) {
    case Severity::ok: return "Ok";
    case Severity::info: return "Observação";
    case Severity::warn: return "Atenção";
    case Severity::critical: return "Crítico";
  }
  return "Ok";
}

namespace {

// Formats with no minimum fraction digits and up to maxFraction. The integer overload prints no
// fraction digits.
std::string br(double v, int32_t maxFraction) { return formatBrNumber(v, 0, maxFraction); }
std::string br(int64_t v) { return formatBrNumber(static_cast<double>(v), 0, 0); }

std::vector<int32_t> cellsWith(const CheckReport& r, uint8_t issue) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kCellCount; ++i)
    if (r.cells[i].issues & issue) out.push_back(i);
  return out;
}

// Vector art skips the pixel arithmetic entirely. Otherwise, 300 DPI or more is ok with no fix.
// Below that, 250 is info, 150 is warn (below 200), and 100 is critical (below 120), all offering
// the print-size fix.
CheckFinding resolution(const CheckReport& r, const CheckMeasures& m) {
  if (r.vector)
    return {"dpi", Severity::ok, "Resolução: vetorial", "A arte é vetorial: imprime nítida em qualquer largura.", {}, {}};
  const std::string d = br(std::round(r.effectiveDpi), 0), w = br(r.widthCm, 2);
  const std::string title = "Resolução efetiva: " + d + " DPI";
  if (r.effectiveDpi >= kDpiGood)
    return {"dpi", Severity::ok, title, "A " + w + " cm de largura a imagem tem pixels suficientes (referência: 300 DPI).", {}, {}};
  const Severity s = r.effectiveDpi < kDpiLow ? Severity::critical : r.effectiveDpi < kDpiOk ? Severity::warn : Severity::info;
  return {"dpi", s, title,
          "A " + w + " cm de largura, os " + br(int64_t{m.nativeW}) + " px viram " + d + " DPI (referência: 300). Até " +
              br(r.maxWidthCmAt300, 1) +
              " cm de largura a imagem chega a 300 DPI. Ampliar demais deixa as bordas serrilhadas ou borradas.",
          CheckFix{"halftone", "Ajustar o tamanho de impressão"}, {}};
}

// Any transparency suppresses this finding. A fully opaque image with a solid edge colour is a
// warning; one without is only info. Both offer background removal.
std::vector<CheckFinding> background(const CheckReport& r, const CheckMeasures& m) {
  if (m.alpha.hasTransparency()) return {};
  const CheckFix fix{"fundo", "Remover fundo"};
  if (r.transparency.solidBackground)
    return {{"background", Severity::warn, "Fundo sólido (sem transparência)",
             "As bordas da imagem têm uma cor única e opaca: no DTF ela imprime como tinta e na serigrafia vira um "
             "canal a mais. Se o fundo não faz parte da arte, remova-o.",
             fix, {}}};
  return {{"background", Severity::info, "Imagem sem transparência",
           "Não há áreas transparentes: toda a imagem será impressa. Confira se é isso que você quer.", fix, {}}};
}

// Needs more than 60 fringe pixels and more than 20 % of the semi-transparent ones. For example,
// 100 of 150 (67 %) is a warning, and 100 of 300 (33 %) is info. With no semi-transparent pixels
// the share is 0 and nothing is reported.
std::vector<CheckFinding> halo(const CheckReport& r, const CheckMeasures& m) {
  const int64_t fringe = r.halo.fringePx;
  const double share = m.alpha.semi > 0 ? static_cast<double>(fringe) / static_cast<double>(m.alpha.semi) : 0;
  if (fringe <= 60 || share <= 0.2) return {};
  return {{"halo", share > 0.5 ? Severity::warn : Severity::info, "Possível halo nas bordas",
           br(fringe) + " pixels de borda (" + br(share * 100, 0) +
               "% dos translúcidos) têm cor bem diferente da arte ao lado — comum quando o fundo antigo deixa um "
               "contorno claro ou escuro. É uma estimativa: confira ampliando as bordas.",
           CheckFix{"fundo", "Refinar a remoção de fundo"}, cellsWith(r, kIssueHalo)}};
}

std::vector<CheckFinding> residue(const CheckReport& r, const CheckMeasures& m) {
  const int64_t specks = r.residue.specks, faint = r.residue.faintPx;
  // Integer comparison without division: for 1 000 000 analysed pixels, more than 2000 faint
  // pixels are needed.
  const bool manySpecks = specks >= 5, muchFaint = faint * 1000 > m.pixels * 2;  // faint > 0.2 %
  if (!manySpecks && !muchFaint) return {};
  std::vector<std::string> parts;
  if (manySpecks) parts.push_back(br(specks) + " pontos soltos menores que " + br(kSpeckMm2, 6) + " mm²");
  if (muchFaint) parts.push_back(br(faint) + " pixels quase invisíveis (alfa ≤ 10%) que o RIP pode imprimir como poeira");
  // At least one of the two flags holds at this point, so parts[0] exists.
  std::string detail = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) detail += " e " + parts[i];
  // Speck cells come first, then residue cells not already listed, each cell once.
  std::vector<int32_t> cells = cellsWith(r, kIssueSpecks);
  for (int32_t c : cellsWith(r, kIssueResidue))
    if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
  // The id is "specks" whenever specks are many, even if faint residue is also counted.
  return {{manySpecks ? "specks" : "residue", Severity::warn, "Resíduos na imagem", detail + ".",
           CheckFix{"fundo", "Limpar com Apagar"}, cells}};
}

std::vector<CheckFinding> thin(const CheckReport& r, const CheckMeasures& m) {
  const std::string n = br(r.thin.minDetailMm, 6);
  // When detail is not measurable, the finding reports only the millimetres per pixel and offers
  // no fix.
  if (!r.thin.measurable)
    return {{"thin", Severity::info, "Detalhes finos: não medidos",
             "Com esta resolução de análise cada pixel vale " + br(r.thin.mmPerPx, 2) +
                 " mm, grande demais para medir detalhes de " + n +
                 " mm. Reduza a largura de impressão ou aumente a resolução da imagem.",
             {}, {}}};
  const double pixelArea = r.thin.mmPerPx * r.thin.mmPerPx;
  // The threshold is at least 30 thin pixels, otherwise the smaller of 0.3 % of ink and the pixel
  // count covering 2 mm². For example, at 0.1 mm/px (0.01 mm² per pixel, so 200 px) with 50 000
  // ink pixels, the limit is max(30, min(150, 200)) = 150.
  const double limit = std::max(30.0, std::min(0.003 * static_cast<double>(m.ink), 2 / pixelArea));
  if (static_cast<double>(m.thin) < limit) return {};
  // Severity uses the pass counts, more than 5 % of ink being a warning, while the text shows the
  // report's sharePct.
  const double share = m.ink > 0 ? static_cast<double>(m.thin) / static_cast<double>(m.ink) : 0;
  return {{"thin", share > 0.05 ? Severity::warn : Severity::info, "Detalhes muito finos",
           br(r.thin.sharePct, 1) + "% da arte tem traços ou pontos mais finos que " + n +
               " mm no tamanho de impressão. Eles podem não transferir bem (DTF) nem fechar na tela (serigrafia). O "
               "limite real depende do seu processo: valide com um teste.",
           CheckFix{"halftone", "Engrossar / revisar no Halftone"}, cellsWith(r, kIssueThin)}};
}

}  // namespace

std::vector<CheckFinding> checkFindings(const CheckReport& report, const CheckMeasures& m) {
  std::vector<CheckFinding> out{resolution(report, m)};
  for (auto* part : {background, halo, residue, thin})
    for (CheckFinding& f : part(report, m)) out.push_back(std::move(f));
  return out;
}

// Width keeps up to two fraction digits and height up to one. The partial share always shows
// exactly one.
std::string checkSummary(const CheckReport& r) {
  const std::string resolution = r.vector ? "vetorial" : br(std::round(r.effectiveDpi), 0) + " DPI efetivos";
  return br(r.widthCm, 2) + " × " + br(r.heightCm, 1) + " cm · " + resolution + " · transparente " + br(r.transparency.transparentPct, 0) + "% · parcial " +
         formatBrNumber(r.transparency.semiPct, 1, 1) + "%";
}

}  // namespace kp
