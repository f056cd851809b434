// `kolmipro camiseta [--cor #rrggbb] [--largura-px N] [--padrao] -o SAIDA.png`: the simulated shirt of the mockup,
// computed by the engine (fabric, shading, knit, seams) and drawn alone on a transparent background.
// It is computer graphics, not a photograph; the studio's two standard garment images are made by it.
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/output_file.h"
#include "engine/core/color.h"
#include "engine/encode/png_writer.h"
#include "engine/mockup/fabric.h"
#include "engine/mockup/shirt_render.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro camiseta [--cor #rrggbb] [--largura-px N] [--padrao] -o SAIDA.png\n\n"
    "Desenha a camiseta simulada do mockup (ilustração 3D calculada, não é fotografia): tecido com\n"
    "dobras, luz e sombra, trama e costuras, sobre fundo transparente.\n\n"
    "  -o, --saida ARQUIVO   o PNG de saída\n"
    "  --cor #rrggbb         a cor da camiseta (padrão #151517)\n"
    "  --largura-px N        largura em pixels, de 200 a 6000 (padrão 1600; a altura é 1,1 × a largura)\n"
    "  --padrao              enquadra como as imagens de camiseta padrão do mockup (peito de 524,92\n"
    "                        unidades = 52 cm, ponto mais baixo da gola em 140,5)\n";

int run(const std::vector<std::string>& args) {
  const Args given("camiseta", args, {{{"-o", "--saida"}}, {{"--cor"}}, {{"--largura-px"}}, {{"--padrao"}, false}}, 0);
  const std::string output = given.value("-o", "");
  if (output.empty()) throw UsageError("Informe a saída: kolmipro camiseta -o SAIDA.png");
  const std::string colourText = given.value("--cor", "#151517");
  const auto colour = parseHexColor(colourText);
  if (!colour) throw UsageError("Cor inválida: " + colourText + " (use #rrggbb).");
  const auto width = static_cast<int32_t>(given.number("--largura-px", 200, 6000, 1600));
  OutputFile file(output);
  const Raster shirt = renderSimulatedShirt(*colour, width, computeFabric(), given.has("--padrao") ? standardGarmentFrame() : ShirtFrame{});
  file.write(encodePng({shirt.width, shirt.height, PngColor::rgba, 0, 0},
                       {shirt.pixels, shirt.height, int64_t{shirt.width} * 4}));
  file.commit();
  std::printf("Camiseta simulada gravada em %s (%d × %d px)\n", output.c_str(), shirt.width, shirt.height);
  return 0;
}

const Registration kRegistration{{"camiseta", "desenha a camiseta simulada do mockup num PNG transparente", kUsage, run}};

}  // namespace
}  // namespace kp::cli
