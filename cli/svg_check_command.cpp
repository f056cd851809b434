// `kolmipro svg-check ARQUIVO.svg`: what the studio would do with an SVG file. Prints the import
// report (objects, colours, what was dropped and why) and the output validator's verdict. Exit 0
// when the file imports; 1 with the import's message otherwise (the validator's report is printed
// first either way).
#include <cstdio>
#include <set>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "engine/core/error.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/xml_reader.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro svg-check ARQUIVO.svg\n\n"
    "Importa o SVG como o estúdio (só caminhos e formas básicas; texto, imagens, scripts, estilos e\n"
    "referências são descartados e contados) e passa o arquivo pelo validador de saída.\n";

int run(const std::vector<std::string>& args) {
  const Args given("svg-check", args, {});
  if (given.words().empty()) throw UserError("Informe um arquivo: kolmipro svg-check ARQUIVO.svg");
  const std::string text = readInputText(given.word(0), kSvgMaxBytes);
  const SvgValidation v = validateSvg(text);
  std::printf("Validador: %s (%lld caminhos, %lld cores)\n", v.ok ? "aprovado" : "reprovado",
              static_cast<long long>(v.paths), static_cast<long long>(v.colors));
  constexpr size_t kShown = 20;  // a hostile file can have an error per element
  for (size_t i = 0; i < v.errors.size() && i < kShown; ++i) std::printf("  - %s\n", v.errors[i].c_str());
  if (v.errors.size() > kShown) std::printf("  … e mais %zu\n", v.errors.size() - kShown);
  const SvgImportResult r = importSvg(text);
  std::set<std::string> colors;
  for (const VectorObject& o : r.document.objects)
    if (o.fill != "none") colors.insert(o.fill);
  std::printf("Importação: %zu objetos, %zu cores, %s x %s\n", r.document.objects.size(), colors.size(),
              r.document.width.c_str(), r.document.height.c_str());
  for (const auto& [reason, n] : r.skipped) std::printf("  descartado: %s: %lld\n", reason.c_str(), static_cast<long long>(n));
  return 0;
}

const Registration kRegistration{{"svg-check", "importa e valida um SVG", kUsage, run}};

}  // namespace
}  // namespace kp::cli
