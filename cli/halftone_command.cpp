// `kolmipro halftone ENTRADA [opções] -o SAIDA.png|.svg`: the studio's halftone on a file. The image
// is reduced to the studio's working image (2048 px on the longer side), the settings are the
// studio's record (defaults, then --ajustes, then --preset, then each option), and the print PNG
// (streamed, with its DPI recorded) or the SVG is written by the same engine code as the studio's
// export. The output is replaced only when the whole file was written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/halftone/export.h"
#include "engine/halftone/plan.h"
#include "engine/halftone/presets.h"
#include "engine/halftone/svg.h"
#include "engine/imaging/reduce.h"

namespace kp::cli {
namespace {

// The smallest print width taken: 1 mm (12 px at 300 DPI); below it an export is a dot or two.
constexpr double kMinWidthCm = 0.1;
constexpr int64_t kMaxSettingsBytes = int64_t{1} << 20;

constexpr const char* kUsage =
    "Uso: kolmipro halftone ENTRADA [opções] -o SAIDA.png|SAIDA.svg\n\n"
    "Transforma a imagem (PNG, JPEG, WebP ou GIF) numa retícula de pontos para impressão, como o\n"
    "Halftone do estúdio. O PNG sai transparente, no tamanho físico pedido e com a resolução gravada;\n"
    "o SVG sai em vetor (modos mono e color) ou híbrido (modo selective: pontos em vetor sobre a\n"
    "camada sólida embutida em PNG).\n\n"
    "  -o, --saida ARQUIVO   arquivo de saída: .png (impressão) ou .svg\n"
    "  --preset NOME         dtf-seletivo, preta, branca, colorida, degrade, sombras, mono, completo\n"
    "  --ajustes ARQUIVO     ajustes do halftone em JSON (os campos do estúdio)\n"
    "  --modo M              selective (padrão), remove, original, mono, color ou black\n"
    "  --largura-cm N        largura da arte em cm, 0,1 a 1000 (padrão 25; a altura segue a proporção)\n"
    "  --dpi N               150, 300 ou 600 (padrão 300)\n"
    "  --lpi N               linhatura, 10 a 80 (padrão 35)\n"
    "  --angulo N            ângulo da grade em graus, 0 a 90 (padrão 45)\n"
    "  --forma F             circle, square, diamond ou line\n"
    "  --tinta #rrggbb       cor dos pontos no modo mono (padrão #ffffff)\n"
    "  --camiseta #rrggbb    cor da camiseta de referência (padrão #151517)\n"
    "  --pontos-grandes M    auto, dark ou light\n"
    "  --ponto-minimo-mm N   menor ponto, 0 a 0,5 mm\n"
    "  --nitidez N           0 a 1        --contraste N  -1 a 1   --brilho N  -1 a 1\n"
    "  --gama N              0,4 a 2,5    --saturacao N  0,5 a 2\n"
    "  --ganho N             ganho de ponto em %, 0 a 40\n"
    "  --cobertura-max N     tamanho máximo do ponto em %, 30 a 100\n"
    "  --tolerancia-preto N  modo black, 0 a 100\n"
    "  --remover-fundo       remove um fundo uniforme ligado às bordas antes\n"
    "  --tolerancia-fundo N  tolerância dessa remoção em %, 2 a 60\n"
    "Modos selective e remove (a cor do tecido some, o resto vira tinta sólida ou pontos):\n"
    "  --cor-remover #rrggbb cor removida (padrão: a do tecido da camiseta)\n"
    "  --metodo M            chroma ou luma\n"
    "  --protecao-cor P      auto, soft, normal ou strong\n"
    "  --protecao-detalhe P  off, normal ou strong\n"
    "  --nivel-preto N       0 a 254      --nivel-branco N  1 a 255   --nivel-gama N  0,3 a 3\n"
    "  --alcance-mm N        alcance da transição, 0,5 a 20 mm (20 = sem limite)\n"
    "  --clarear-tinta N     0 a 1        --limpeza L  off, normal ou strong\n"
    "  --tudo-em-pontos      reticula também as áreas sólidas\n";

// Options that take a value, each mapped to the settings field it writes and how the value is
// written into the JSON of the record (number, or string).
struct ValueOption {
  const char* flag;
  const char* field;
  bool number;
};
constexpr ValueOption kValueOptions[] = {
    {"--modo", "processing", false},        {"--largura-cm", "widthCm", true},     {"--dpi", "dpi", true},
    {"--lpi", "lpi", true},                 {"--angulo", "angleDeg", true},        {"--forma", "shape", false},
    {"--tinta", "inkColor", false},         {"--camiseta", "shirtColor", false},   {"--pontos-grandes", "bigDotsMode", false},
    {"--ponto-minimo-mm", "minDotMm", true}, {"--nitidez", "detail", true},        {"--contraste", "contrast", true},
    {"--brilho", "brightness", true},       {"--gama", "gamma", true},             {"--saturacao", "saturation", true},
    {"--ganho", "dotGain", true},           {"--cobertura-max", "maxCoverage", true},
    {"--tolerancia-preto", "blackTolerance", true}, {"--tolerancia-fundo", "tolerance", true},
    {"--cor-remover", "removeColor", false}, {"--metodo", "method", false},   {"--protecao-cor", "protection", false},
    {"--protecao-detalhe", "edgeProtection", false}, {"--nivel-preto", "levelBlack", true},
    {"--nivel-branco", "levelWhite", true},  {"--nivel-gama", "levelGamma", true}, {"--alcance-mm", "fadeMm", true},
    {"--clarear-tinta", "inkLift", true},    {"--limpeza", "cleanup", false},
};

struct HalftoneArgs {
  std::string input, output;
  HalftoneSettings settings;
};

// Values are checked the way the studio reads a stored record, then checked again here: an option
// the record would silently repair (a mode name mistyped, an lpi of 500) is an error on the command line.
void applyOption(HalftoneSettings& s, const ValueOption& o, const std::string& value) {
  JsonValue asked;
  if (o.number) {
    asked.type = JsonValue::Type::number;
    asked.number = parseNumber(value, o.flag);
    if (o.flag == std::string_view("--largura-cm")) checkRange(asked.number, kMinWidthCm, 1000, o.flag, value);
  } else {
    asked.type = JsonValue::Type::string;
    const auto colour = parseHexColor(value);
    asked.string = colour ? toHex(*colour) : value;
  }
  JsonValue record;
  record.type = JsonValue::Type::object;
  record.members.push_back({o.field, asked});
  const HalftoneSettings next = readHalftoneSettings(record, s);
  const JsonValue written = parseJson(halftoneSettingsToJson(next), "ajuste inválido");
  const JsonValue* field = written.find(o.field);
  const bool kept = field && (o.number ? field->number == asked.number : field->string == asked.string);
  if (!kept) throw UsageError("Valor fora do permitido para " + std::string(o.flag) + ": " + value + " (veja kolmipro halftone --help)");
  s = next;
}

HalftoneArgs parseArgs(const std::vector<std::string>& args) {
  std::vector<Flag> flags{{{"-o", "--saida"}}, {{"--preset"}}, {{"--ajustes"}}, {{"--remover-fundo"}, false},
                          {{"--tudo-em-pontos"}, false}};
  for (const ValueOption& o : kValueOptions) flags.push_back({{o.flag}});
  const Args given("halftone", args, flags);
  HalftoneArgs a{given.word(0), given.value("-o", ""), {}};
  if (a.input.empty() || a.output.empty()) throw UsageError("Informe a imagem e a saída: kolmipro halftone ENTRADA -o SAIDA.png");
  if (const auto file = given.value("--ajustes")) a.settings = parseHalftoneSettings(readInputText(*file, kMaxSettingsBytes));
  if (const auto preset = given.value("--preset")) {
    const auto merged = applyHalftonePreset(a.settings, *preset);
    if (!merged) throw UsageError("Preset desconhecido: " + *preset + " " + given.seeHelp());
    a.settings = *merged;
  }
  for (const auto& [flag, value] : given.given())
    for (const ValueOption& o : kValueOptions)
      if (flag == o.flag) applyOption(a.settings, o, value);
  if (given.has("--remover-fundo")) a.settings.removeBg = true;
  if (given.has("--tudo-em-pontos")) a.settings.transitionOnly = false;
  if (given.value("--cor-remover")) a.settings.followShirt = false;  // a colour asked for is the one removed
  return a;
}

bool endsWith(const std::string& s, const char* suffix) {
  std::string lower = s;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.ends_with(suffix);
}

// The studio's high-quality analysis for export: the file's own pixels up to the print's long side
// (reduced to it when the file has more) when that exceeds the preview's 1600, with the background
// removal redone at that size.
Raster exportAnalysis(const Raster& file, const HalftoneSettings& s, const ExportSize& size) {
  const int32_t target = std::min(std::max(file.width, file.height), std::max(size.widthPx, size.heightPx));
  if (target <= kAnalysisLongSide) return {};
  Raster analysis = reduceToFit(file.view(), target);
  if (s.removeBg) (void)removeBorderBackground(analysis, s.tolerance);
  return analysis;
}

int runHalftone(const std::vector<std::string>& args) {
  const HalftoneArgs a = parseArgs(args);
  const bool svg = endsWith(a.output, ".svg");
  if (!svg && !endsWith(a.output, ".png")) throw UsageError("A saída deve terminar em .png ou .svg.");
  OutputFile out(a.output);
  const HalftoneSettings& s = a.settings;
  const Raster file = readImageFile(a.input);
  const Raster working = reduceToWorkingSize(file.view());
  const HalftoneSource source = buildHalftoneSource(working.view(), {s.removeBg, s.tolerance});
  if (s.removeBg) {
    if (source.background.removed) std::fprintf(stderr, "Fundo %s removido.\n", toHex(*source.background.color).c_str());
    else std::fprintf(stderr, "%s\n", source.background.reason.c_str());
  }
  const double heightCm = s.widthCm * working.height / working.width;
  const ExportSize size = exportSize(s.widthCm, heightCm, s.dpi);
  const bool perPixel = s.processing != Processing::mono && s.processing != Processing::color;
  const Raster analysis = perPixel ? exportAnalysis(file, s, size) : Raster{};
  const HalftonePlan plan = buildHalftonePlan(source, s, heightCm, analysis.view());
  const std::string sizeCm = formatBrNumber(s.widthCm, 0, 2) + " × " + formatBrNumber(heightCm, 0, 2) + " cm";
  if (svg) {
    if (plan.kind != PlanKind::dots && !(plan.kind == PlanKind::selective && plan.dotCount > 0))
      throw UserError("Não foi possível gerar o SVG: este modo de halftone não gera pontos: o SVG seria só uma imagem embutida. Use o PNG.");
    if (plan.dotCount > 700000)
      throw UserError("Há pontos demais para um SVG (mais de 700 mil). Diminua a linhatura (menos pontos) ou use o PNG.");
    const SvgResult result = planToSvg(plan);
    out.write(result.svg);
    out.commit();
    std::printf("%s: %s, %lld pontos. %s\n", a.output.c_str(), sizeCm.c_str(),
                static_cast<long long>(plan.dotCount), result.note.c_str());
    return 0;
  }
  if (size.limited)
    std::fprintf(stderr, "Neste tamanho o PNG não passa de %d DPI (limite de 16 Mpx): sai a %d DPI.\n", size.dpi, size.dpi);
  try {
    writePrintPng(plan, size, out.sink());
  } catch (const UserError& e) {
    throw UserError(std::string("Não foi possível gerar o PNG: ") + e.what());
  }
  out.commit();
  std::printf("%s: %d × %d px a %d DPI (%s), %lld pontos.\n", a.output.c_str(), size.widthPx, size.heightPx, size.dpi,
              sizeCm.c_str(), static_cast<long long>(plan.dotCount));
  return 0;
}

const Registration kRegistration({"halftone", "retícula de pontos para impressão (PNG com DPI ou SVG)", kUsage, runHalftone});

}  // namespace
}  // namespace kp::cli
