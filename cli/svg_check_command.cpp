// `kolmipro svg-check ARQUIVO.svg [--saida LIMPO.svg]`: what the studio does with an SVG file, as a
// gate for scripts. The verdict is the import's: the file opens (with nothing or with something
// dropped) or it is refused. The report lists objects, colours, size and what was dropped, and
// --saida writes the sanitised SVG the studio draws (path elements only).
// Exit codes: 0 imports whole, 3 imports with something dropped, 1 refused, 2 wrong arguments.
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/output_file.h"
#include "engine/core/error.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_writer.h"
#include "engine/vector/xml_reader.h"

namespace kp::cli {
namespace {

constexpr int kExitDropped = 3;

constexpr const char* kUsage =
    "Uso: kolmipro svg-check ARQUIVO.svg [--saida LIMPO.svg]\n\n"
    "Importa o SVG como o estúdio: só caminhos e formas básicas ficam; texto, imagens, scripts,\n"
    "estilos, referências e efeitos são descartados e contados. Diz se o arquivo abre e o que se perde.\n\n"
    "  -o, --saida ARQUIVO   grava o SVG limpo que o estúdio usa (só caminhos)\n\n"
    "Saída: 0 abre sem perdas; 3 abre, mas algo foi descartado; 1 recusado (não abre);\n"
    "2 argumentos errados.\n";

int run(const std::vector<std::string>& args) {
  const Args given("svg-check", args, {{{"-o", "--saida"}}});
  if (given.words().empty()) throw UsageError("Informe um arquivo: kolmipro svg-check ARQUIVO.svg");
  const std::optional<std::string> output = given.value("-o");
  std::optional<OutputFile> file;
  if (output) file.emplace(*output);
  const std::string text = readInputText(given.word(0), kSvgMaxBytes);
  SvgImportResult r;
  try {
    r = importSvg(text);
  } catch (const UserError& e) {
    std::printf("Recusado: %s\n", e.what());
    return 1;
  }
  std::set<std::string> colors;
  for (const VectorObject& o : r.document.objects)
    if (o.fill != "none") colors.insert(o.fill);
  std::printf("%s: %zu objetos, %zu cores, %s x %s\n", r.skipped.empty() ? "Abre sem perdas" : "Abre com perdas",
              r.document.objects.size(), colors.size(), r.document.width.c_str(), r.document.height.c_str());
  for (const auto& [reason, n] : r.skipped) std::printf("  descartado: %s: %lld\n", reason.c_str(), static_cast<long long>(n));
  if (file) {
    file->write(writeSvg(r.document));
    file->commit();
    std::printf("SVG limpo gravado em %s\n", output->c_str());
  }
  return r.skipped.empty() ? 0 : kExitDropped;
}

const Registration kRegistration{{"svg-check", "diz se um SVG abre no estúdio e o que se perde; grava o SVG limpo", kUsage, run}};

}  // namespace
}  // namespace kp::cli
