// `kolmipro vetorizar ENTRADA -o SAIDA.svg [--tipo …] [--qualidade …] [--cor-unica #rrggbb] [--cores N]`:
// the studio's Vetorizar tool on a file. The image is reduced to the studio's working size and
// analysed as the studio does, the plan is built from the same settings (the file read again at the
// plan's working size when that is larger, as the studio does), and the same driver
// prepares, traces, normalises and validates: the same file and settings give the same SVG.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/error.h"
#include "engine/imaging/analysis.h"
#include "engine/imaging/reduce.h"
#include "engine/vector/vectorise.h"

namespace kp::cli {
namespace {

// Help text registered with the command at the end of the file. It lists the options accepted by
// the option table in runVetorizar, where only --sem-contorno takes no value.
constexpr const char* kUsage =
    "Uso: kolmipro vetorizar ENTRADA -o SAIDA.svg [--tipo auto|logo|illustration|detailed|photo]\n"
    "                        [--qualidade fast|balanced|detailed] [--cor-unica #rrggbb] [--sem-contorno]\n"
    "                        [--cores N] [--traco 0|1|2] [--camadas stacked|cutout] [--largura-cm N]\n\n"
    "Transforma a imagem em curvas vetoriais (SVG só com caminhos preenchidos), como a ferramenta\n"
    "Vetorizar do estúdio: a mesma imagem e os mesmos ajustes dão o mesmo SVG.\n\n"
    "  -o SAIDA.svg          arquivo SVG de saída\n"
    "  --tipo T              auto (padrão: escolhe pelo que a imagem tem), logo, illustration,\n"
    "                        detailed ou photo\n"
    "  --qualidade Q         fast, balanced (padrão) ou detailed\n"
    "  --cor-unica #rrggbb   tudo o que não é fundo vira uma forma só, nesta cor\n"
    "  --sem-contorno        com --cor-unica: tira o filete fino de outra cor que contorna a arte\n"
    "  --cores N             máximo de cores, 1 a 256 (padrão: o do preset)\n"
    "  --traco N             0 Fiel, 1 Suave, 2 Bem suave (padrão: 1 em cor única, senão 0)\n"
    "  --camadas C           stacked (empilhadas, padrão) ou cutout (recortadas)\n"
    "  --largura-cm N        largura física gravada no SVG (padrão 25 cm)\n";

// Turns the options into VectoriseSettings and throws UserError at the first invalid one, so a bad
// option stops the command before any image is read. Kind and quality default to auto and balanced
// here. Options that are left out keep the defaults VectoriseSettings already holds.
VectoriseSettings parseSettings(const Args& given) {
  VectoriseSettings s;
  s.kind = given.value("--tipo", "auto");
  if (s.kind != "auto" && s.kind != "logo" && s.kind != "illustration" && s.kind != "detailed" && s.kind != "photo")
    throw UserError("Tipo desconhecido: " + s.kind + " " + given.seeHelp());
  s.quality = given.value("--qualidade", "balanced");
  if (s.quality != "fast" && s.quality != "balanced" && s.quality != "detailed")
    throw UserError("Qualidade desconhecida: " + s.quality + " " + given.seeHelp());
  // A colour is taken only when parseHexColor accepts it and its first character is '#', so 00FF00
  // without '#' is refused. --sem-contorno is stored in the mono record and is refused without a
  // single colour.
  if (const auto colour = given.value("--cor-unica")) {
    const auto rgb = parseHexColor(*colour);
    if (!rgb || colour->find('#') != 0) throw UserError("Cor inválida: " + *colour + " (use #rrggbb).");
    s.mono = VectoriseMono{*rgb, given.has("--sem-contorno")};
  } else if (given.has("--sem-contorno")) {
    throw UserError("--sem-contorno só vale com --cor-unica " + given.seeHelp());
  }
  // The bounds 1 and 256 are passed to given.number. The cast comparison then rejects fractions:
  // 2.5 casts to 2, differs from 2.5, and is refused rather than rounded.
  if (const auto colours = given.number("--cores", 1, 256)) {
    if (*colours != static_cast<int32_t>(*colours)) throw UserError("Informe um número inteiro de cores (de 1 a 256).");
    s.advanced.maxColors = static_cast<int32_t>(*colours);
  }
  // The same whole-number check applies to the smoothing level 0 to 2. When the option is absent,
  // s.smooth keeps the settings' default.
  if (const auto level = given.number("--traco", 0, 2)) {
    if (*level != static_cast<int32_t>(*level)) throw UserError("Informe --traco 0, 1 ou 2.");
    s.smooth = static_cast<int32_t>(*level);
  }
  // Any value other than the two names is refused; cutout selects Layering::cutout, and stacked
  // selects Layering::stacked.
  if (const auto layers = given.value("--camadas")) {
    if (*layers != "stacked" && *layers != "cutout") throw UserError("Camadas desconhecidas: " + *layers + " " + given.seeHelp());
    s.advanced.layering = *layers == "cutout" ? Layering::cutout : Layering::stacked;
  }
  return s;
}

// Checks every option before any image work, then reads, reduces, analyses, plans, optionally
// rereads, prepares, traces and finishes. Only after that is the SVG written to the OutputFile and
// committed, so a refusal raised by any step returns before commit.
int runVetorizar(const std::vector<std::string>& args) {
  const Args given("vetorizar", args,
                   {{{"-o", "--saida"}}, {{"--tipo"}}, {{"--qualidade"}}, {{"--cor-unica"}}, {{"--sem-contorno"}, false},
                    {{"--cores"}}, {{"--traco"}}, {{"--camadas"}}, {{"--largura-cm"}}});
  // The input is the first positional word. The output defaults to empty so that a missing -o is
  // caught by the check that follows.
  const std::string input = given.word(0), output = given.value("-o", "");
  if (input.empty() || output.empty()) throw UserError("Informe a imagem e a saída: kolmipro vetorizar ENTRADA -o SAIDA.svg");
  const VectoriseSettings settings = parseSettings(given);
  // Falls back to 25 cm, the default named in the usage text. It is used only for the physical
  // size handed to finishVectorise.
  const double widthCm = given.number("--largura-cm", 0.1, 1000, 25);
  OutputFile out(output);
  // The total time printed at the end counts from here, so it includes reading the file.
  const auto start = std::chrono::steady_clock::now();
  const Raster file = readImageFile(input);
  const Raster working = reduceToWorkingSize(file.view());
  // Analysis always runs on the reduced copy, so the plan, including the kind picked for --tipo
  // auto, depends only on that copy.
  const ImageAnalysis analysis = analyzeImage(working.view());
  const VectorisePlan plan = buildVectorisePlan(analysis, settings);
  // Plan notes go to stderr, which leaves stdout holding only the summary line.
  for (const std::string& note : plan.notes) std::fprintf(stderr, "%s\n", note.c_str());
  // A plan working above the reduced image reads the file again at its working size.
  const int32_t side = vectoriseSourceSide(analysis, plan, std::max(file.width, file.height));
  const Raster reread = side ? reduceToFit(file.view(), side) : Raster();
  // The source description comes from the reduced image's analysis even when the traced pixels are
  // the reread ones.
  const VectoriseJob job = prepareVectorise(side ? reread.view() : working.view(), vectoriseSource(analysis), plan);
  const auto traceStart = std::chrono::steady_clock::now();
  const std::string traced = traceVectorise(job);
  const auto traceEnd = std::chrono::steady_clock::now();
  // Height follows the working raster's aspect ratio. The test's 300 × 200 file at the default 25
  // cm gives 25 × 200 ÷ 300 = 16.667 cm, written as 166.67 mm.
  const double heightCm = widthCm * working.height / working.width;
  // finishVectorise takes millimetres, hence the factor of 10 on both centimetre values.
  const NormalisedSvg result = finishVectorise(traced, job, widthCm * 10, heightCm * 10);
  out.write(result.svg);
  // Commit follows the complete write, after every step that can refuse the image.
  out.commit();
  // Rounds a duration to whole milliseconds by adding 0.5 before truncating, so 12.6 ms prints as
  // 13.
  auto ms = [](auto a, auto b) { return static_cast<long long>(std::chrono::duration<double, std::milli>(b - a).count() + 0.5); };
  // The test looks for "3 cores" in this line, so the colour count is printed as a plain integer
  // followed by "cores".
  std::printf("%s: %lld caminhos, %lld cores, %lld comandos, %lld bytes (%d × %d px de trabalho, traçado %lld ms, total %lld ms)\n",
              output.c_str(), static_cast<long long>(result.stats.paths), static_cast<long long>(result.stats.colors),
              static_cast<long long>(result.stats.commands), static_cast<long long>(result.stats.bytes), job.workWidth(),
              job.workHeight(), ms(traceStart, traceEnd), ms(start, std::chrono::steady_clock::now()));
  return 0;
}

// A namespace-scope object, built during static initialisation, that registers the name, the short
// description, the usage text and the runner.
const Registration kRegistration({"vetorizar", "vetoriza a imagem em cores ou em cor única (SVG)", kUsage, runVetorizar});

}  // namespace
}  // namespace kp::cli
