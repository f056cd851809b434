// `kolmipro check ENTRADA --largura-cm N [--detalhe-mm N] [--dpi N]`: KolmiCheck on a file. The
// image is analysed as the studio does (reduced to its working size, 2048 px on the longer side)
// unless --dpi asks for the resolution the print will have; the effective resolution always comes
// from the file's own pixel size. Prints the summary and the findings in Portuguese; exit 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    "  --detalhe-mm N  menor detalhe do processo em mm (padrão 0,3)\n"
    "  --dpi N         analisa com N DPI no tamanho de impressão (no máximo os pixels do arquivo);\n"
    "                  sem ela, a imagem é reduzida como no estúdio (2048 px no lado maior)\n";

// Accepts a decimal comma or point, like the studio's form.
double parseNumber(std::string text, const char* option) {
  std::replace(text.begin(), text.end(), ',', '.');
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v))
    throw UserError(std::string("Valor inválido para ") + option + ": " + text);
  return v;
}

struct CheckArgs {
  std::string input;
  double widthCm = 0, minDetailMm = kMinDetailMm, dpi = 0;  // dpi 0: the studio's working size
};

CheckArgs parseArgs(const std::vector<std::string>& args) {
  CheckArgs a;
  bool hasWidth = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool option = arg == "--largura-cm" || arg == "--detalhe-mm" || arg == "--dpi";
    if (option && i + 1 >= args.size()) throw UserError("Falta o valor de " + arg + ".");
    if (arg == "--largura-cm") {
      a.widthCm = parseNumber(args[++i], "--largura-cm");
      hasWidth = true;
    } else if (arg == "--detalhe-mm") {
      a.minDetailMm = parseNumber(args[++i], "--detalhe-mm");
    } else if (arg == "--dpi") {
      a.dpi = parseNumber(args[++i], "--dpi");
      if (a.dpi < 1 || a.dpi > 10000) throw UserError("Informe um --dpi entre 1 e 10000.");
    } else if (arg.starts_with("--") || !a.input.empty()) {
      throw UserError("Argumento inesperado: " + arg + " (veja kolmipro check --help)");
    } else {
      a.input = arg;
    }
  }
  if (a.input.empty() || !hasWidth)
    throw UserError("Informe a imagem e a largura: kolmipro check ENTRADA --largura-cm N");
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
