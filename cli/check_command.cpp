// `kolmipro check ENTRADA --largura-cm N [--detalhe-mm N] [--dpi N]`: KolmiCheck on a file. The
// image is analysed as the studio does (reduced to its working size, 2048 px on the longer side)
// unless --dpi asks for the resolution the print will have; the effective resolution always comes
// from the file's own pixel size. Prints the summary and the findings in Portuguese; exit 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "engine/check/check_types.h"
#include "engine/check/check_findings.h"
#include "engine/check/print_check.h"
#include "engine/core/error.h"
#include "engine/imaging/reduce.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro check ENTRADA --largura-cm N [--detalhe-mm N] [--dpi N]\n\n"
    "KolmiCheck (pré-impressão): estima a resolução efetiva na largura de impressão, procura fundo\n"
    "sólido ou falta de transparência, halos, pontos soltos, resíduos quase invisíveis e detalhes\n"
    "finos demais, e diz qual ferramenta corrige cada achado. Análise local; são estimativas.\n\n"
    "  --largura-cm N  largura de impressão em cm (0,1 a 1000)\n"
    "  --detalhe-mm N  menor detalhe do processo em mm, 0,01 a 10 (padrão 0,3)\n"
    "  --dpi N         1 a 10000: analisa com N DPI no tamanho de impressão (no máximo os pixels do arquivo);\n"
    "                  sem ela, a imagem é reduzida como no estúdio (2048 px no lado maior)\n";

struct CheckArgs {
  std::string input;
  double widthCm = 0, minDetailMm = kMinDetailMm, dpi = 0;  // dpi 0: the studio's working size
};

CheckArgs parseArgs(const std::vector<std::string>& args) {
  const Args given("check", args, {{{"--largura-cm"}}, {{"--detalhe-mm"}}, {{"--dpi"}}});
  CheckArgs a;
  a.input = given.word(0);
  if (a.input.empty() || !given.has("--largura-cm"))
    throw UsageError("Informe a imagem e a largura: kolmipro check ENTRADA --largura-cm N");
  a.widthCm = given.number("--largura-cm", 0.1, 1000, 0);
  a.minDetailMm = given.number("--detalhe-mm", 0.01, 10, a.minDetailMm);
  a.dpi = given.number("--dpi", 1, 10000, 0);
  return a;
}

// The longer side that gives the print width `dpi` pixels per inch, never above the file's.
int32_t analysisSide(const Raster& file, const CheckArgs& a) {
  if (a.dpi == 0) return kWorkingSide;
  const double widthPx = std::max(1.0, std::round(a.widthCm / 2.54 * a.dpi));
  const double side = file.width >= file.height ? widthPx : std::round(widthPx * file.height / file.width);
  return static_cast<int32_t>(std::min<double>(std::max(file.width, file.height), std::max(1.0, side)));
}

std::string regions(const std::vector<int32_t>& cells) {
  std::string out;
  for (int32_t c : cells) {
    if (!out.empty()) out += ", ";
    out += "L" + std::to_string(c / kGridSize + 1) + "·C" + std::to_string(c % kGridSize + 1);
  }
  return out;
}

int runCheck(const std::vector<std::string>& args) {
  const CheckArgs a = parseArgs(args);
  const Raster file = readImageFile(a.input);
  const Raster analysed = reduceToFit(file.view(), analysisSide(file, a));
  const CheckReport r = checkPrint(analysed.view(), {file.width, file.height, a.widthCm, a.minDetailMm});
  std::printf("KolmiCheck — pré-impressão\n%s\n", checkSummary(r).c_str());
  for (const CheckFinding& f : r.findings) {
    std::printf("\n[%s] %s\n  %s\n", severityLabel(f.severity), f.title.c_str(), f.detail.c_str());
    if (!f.cells.empty()) std::printf("  Regiões: %s\n", regions(f.cells).c_str());
    if (f.fix) std::printf("  Correção: %s (ferramenta %s)\n", f.fix->label.c_str(), f.fix->tool.c_str());
  }
  return 0;
}

const Registration registration{{
    "check",
    "KolmiCheck: confere a arte antes de imprimir (resolução, fundo, halos, resíduos, detalhes finos).",
    kUsage,
    runCheck,
}};

}  // namespace
}  // namespace kp::cli
