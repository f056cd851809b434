// `kolmipro trace ENTRADA -o SAIDA.svg [--cor #rrggbb] [--limiar N] [--traco 0|1|2]
//  [--largura-mm N --altura-mm N]`: single-colour vectorising of an image file with the contour
// tracer, written through the normaliser and checked by the validator exactly as the studio's
// single-colour result. Coverage comes from the alpha channel when at least 2% of the pixels are
// transparent, else from the luminance against a threshold (dark ink on a light background).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/command.h"
#include "cli/image_file.h"
#include "engine/core/error.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/svg_validator.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro trace ENTRADA -o SAIDA.svg [--cor #rrggbb] [--limiar N] [--traco 0|1|2]\n"
    "                    [--largura-mm N --altura-mm N]\n\n"
    "Vetoriza a imagem em cor única com o traçador de contornos: tudo o que não é fundo vira uma\n"
    "forma só. Com transparência (2% ou mais dos pixels), a cobertura vem do canal alfa; sem ela,\n"
    "do brilho: o que é mais escuro que o limiar vira forma.\n\n"
    "  -o SAIDA.svg     arquivo SVG de saída\n"
    "  --cor #rrggbb    cor do vetor (padrão #000000)\n"
    "  --limiar N       limiar de brilho, 1 a 255 (padrão 128)\n"
    "  --traco N        0 Fiel, 1 Suave (padrão), 2 Bem suave\n"
    "  --largura-mm N, --altura-mm N   tamanho físico gravado no SVG\n";

struct TraceArgs {
  std::string input, output, color = "#000000";
  double threshold = 128, widthMm = 0, heightMm = 0;
  int stroke = 1;
};

double number(std::string text, const std::string& option) {
  std::replace(text.begin(), text.end(), ',', '.');
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v)) throw UserError("Valor inválido para " + option + ": " + text);
  return v;
}

TraceArgs parseArgs(const std::vector<std::string>& args) {
  TraceArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool option = arg == "-o" || arg == "--cor" || arg == "--limiar" || arg == "--traco" ||
                        arg == "--largura-mm" || arg == "--altura-mm";
    if (option && i + 1 >= args.size()) throw UserError("Falta o valor de " + arg + ".");
    if (arg == "-o") a.output = args[++i];
    else if (arg == "--cor") a.color = args[++i];
    else if (arg == "--limiar") a.threshold = number(args[++i], arg);
    else if (arg == "--traco") a.stroke = static_cast<int>(number(args[++i], arg));
    else if (arg == "--largura-mm") a.widthMm = number(args[++i], arg);
    else if (arg == "--altura-mm") a.heightMm = number(args[++i], arg);
    else if (arg.starts_with("-") || !a.input.empty()) throw UserError("Argumento inesperado: " + arg + " (veja kolmipro trace --help)");
    else a.input = arg;
  }
  if (a.input.empty() || a.output.empty()) throw UserError("Informe a imagem e a saída: kolmipro trace ENTRADA -o SAIDA.svg");
  if (a.stroke < 0 || a.stroke > 2) throw UserError("Informe --traco 0, 1 ou 2.");
  if (a.threshold < 1 || a.threshold > 255) throw UserError("Informe um --limiar entre 1 e 255.");
  std::string hex = a.color;
  std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  if (hex.size() != 7 || hex[0] != '#' || hex.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
    throw UserError("Cor inválida: " + a.color + " (use #rrggbb).");
  a.color = hex;
  return a;
}

std::vector<float> coverage(const Raster& image, double threshold) {
  const int64_t count = int64_t{image.width} * image.height;
  int64_t transparent = 0;
  for (int64_t i = 0; i < count; ++i) transparent += image.pixels[static_cast<size_t>(4 * i + 3)] < 16;
  const bool fromAlpha = transparent * 50 >= count;
  std::vector<float> map(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* p = &image.pixels[static_cast<size_t>(4 * i)];
    const double alpha = p[3] / 255.0;
    if (fromAlpha) {
      map[static_cast<size_t>(i)] = static_cast<float>(alpha);
    } else {
      // Transparent-free image: luminance at the threshold maps to the 0.5 level of the tracer.
      const double lum = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
      map[static_cast<size_t>(i)] = static_cast<float>(std::clamp(0.5 + (threshold - lum) / 255.0, 0.0, 1.0) * alpha);
    }
  }
  return map;
}

TraceParams strokeParams(int level) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  static constexpr double kTable[3][5] = {{0.45, 0.85, 0.2, 1.6, 18}, {0.6, 1, 0.3, 2.4, 25}, {0.9, 1.25, 0.5, 3.4, 35}};
  const double* r = kTable[level];
  TraceParams p;
  p.epsilon = r[0], p.alphaMax = r[1], p.mergeTol = r[2], p.minEdge = r[3], p.minTurn = r[4] * kDegree;
  p.unit = 1;
  p.minArea = 16;  // specks of 4 px
  return p;
}

int run(const std::vector<std::string>& args) {
  const TraceArgs a = parseArgs(args);
  const Raster image = readImageFile(a.input);
  const std::vector<float> map = coverage(image, a.threshold);
  const std::string traced = traceToSvg({map, image.width, image.height}, a.color, strokeParams(a.stroke));
  const int32_t rgb[3] = {std::stoi(a.color.substr(1, 2), nullptr, 16), std::stoi(a.color.substr(3, 2), nullptr, 16),
                          std::stoi(a.color.substr(5, 2), nullptr, 16)};
  const NormalisedSvg out = normaliseTracerSvg(traced, {a.widthMm, a.heightMm, {{rgb[0], rgb[1], rgb[2]}}, Tracer::contour});
  const SvgValidation check = validateSvg(out.svg);
  if (!check.ok) {
    std::string errors;
    for (size_t i = 0; i < check.errors.size() && i < 3; ++i) errors += (i ? "; " : "") + check.errors[i];
    throw UserError("O resultado não passou na validação do SVG: " + errors);
  }
  std::ofstream file(a.output, std::ios::binary);
  file << out.svg;
  if (!file.flush()) throw UserError("Não foi possível gravar " + a.output + ".");
  std::printf("%s: %lld caminhos, %lld comandos, %lld bytes (%d x %d px)\n", a.output.c_str(),
              static_cast<long long>(out.stats.paths), static_cast<long long>(out.stats.commands),
              static_cast<long long>(out.stats.bytes), image.width, image.height);
  return 0;
}

const Registration kRegistration{{"trace", "vetoriza uma imagem em cor única (SVG)", kUsage, run}};

}  // namespace
}  // namespace kp::cli
