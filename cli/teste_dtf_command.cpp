// `kolmipro teste-dtf [-o ARQUIVO.png]`: the studio's DTF calibration file (black ink in blocks of
// alpha, 1200 × 800 px at 300 DPI), to print and compare with what the printer's RIP does.
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/output_file.h"
#include "engine/halftone/dtf_test_file.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro teste-dtf [-o ARQUIVO.png]\n\n"
    "Grava o arquivo de teste DTF: PNG de 4 × 2,7 pol a 300 DPI com blocos opacos, pontos com vazados\n"
    "alfa 0, faixas de 25 a 100 % e um furo. Imprima e compare com o que o RIP faz.\n\n"
    "  -o, --saida ARQUIVO   arquivo de saída (padrão kolmipro-teste-dtf-alfa.png)\n";

int runDtfTest(const std::vector<std::string>& args) {
  const Args given("teste-dtf", args, {{{"-o", "--saida"}}}, 0);
  const std::string path = given.value("-o", std::string(kDtfTestFileName));
  OutputFile out(path);
  out.write(dtfTestPng());
  out.commit();
  std::printf("%s: %d × %d px a %d DPI.\n", path.c_str(), kDtfTestWidth, kDtfTestHeight, kDtfTestDpi);
  return 0;
}

const Registration kRegistration({"teste-dtf", "arquivo de teste DTF (alfa, 300 DPI) para comparar com o RIP", kUsage, runDtfTest});

}  // namespace
}  // namespace kp::cli
