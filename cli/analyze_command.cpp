// `kolmipro analyze ENTRADA`: decodes an image, reduces it to the studio's working size and prints its
// analysis as JSON on one line, exactly as the studio computes it.
#include <cstdio>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "engine/core/error.h"
#include "engine/imaging/analysis.h"
#include "engine/imaging/reduce.h"

namespace kp::cli {
namespace {

int runAnalyze(const std::vector<std::string>& args) {
  const Args given("analyze", args, {});
  if (given.words().empty()) throw UsageError("Informe um arquivo de imagem: kolmipro analyze ENTRADA");
  const Raster working = reduceToWorkingSize(readImageFile(given.word(0)).view());
  std::printf("%s\n", analysisToJson(analyzeImage(working.view())).c_str());
  return 0;
}

const Registration registration{{
    "analyze",
    "Analisa uma imagem: logo, ilustração ou foto, cores principais, fundo quadriculado, pixel art.",
    "Uso: kolmipro analyze ENTRADA\n\n"
    "Lê ENTRADA (PNG, JPG, WebP ou GIF), reduz ao tamanho de trabalho do estúdio (2048 px no lado maior)\n"
    "e escreve a análise em JSON numa linha: tipo sugerido e motivo, cores principais, transparência,\n"
    "fundo quadriculado pintado e tamanho dos blocos de pixel art.\n",
    runAnalyze,
}};

}  // namespace
}  // namespace kp::cli
