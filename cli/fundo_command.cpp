// `kolmipro fundo ENTRADA [--cor auto|#rrggbb] [--tolerancia N] [--suavidade N] [--modo conectado|global]
// [--limpeza N] [--largura-px N] [--halos N] -o SAIDA.png`: the studio's removal by colour on a file. The colour
// and its seed points come from the studio's working image (the file reduced to 2048 px): `auto`
// is the "Detectar" of the tool (border detection, its suggested tolerance); a given colour takes the
// border points of that colour as seeds. The recipe is then rendered by the same engine code as the
// studio's export, at the file's own size (or --largura-px), into a transparent PNG.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/cutout/border_colour.h"
#include "engine/cutout/cutout_export.h"
#include "engine/imaging/reduce.h"

namespace kp::cli {
namespace {

constexpr const char* kUsage =
    "Uso: kolmipro fundo ENTRADA [opções] -o SAIDA.png\n\n"
    "Remove um fundo de cor uniforme (logos, textos, arte chapada), como o \"Por cor\" do Remover fundo\n"
    "do estúdio, com bordas suavizadas e sem halo. Sai um PNG transparente.\n\n"
    "  -o, --saida ARQUIVO   o PNG de saída\n"
    "  --cor auto|#rrggbb    a cor do fundo; auto (padrão) detecta pela borda da imagem\n"
    "  --tolerancia N        0 a 100 (padrão: a sugerida pela detecção, ou 25)\n"
    "  --suavidade N         suavidade da borda, 0 a 100 (padrão 45)\n"
    "  --modo M              conectado (só o fundo ligado à borda, padrão) ou global (a cor em toda a imagem)\n"
    "  --limpeza N           limpar manchas (JPEG), 0 a 100 (padrão 50)\n"
    "  --halos N             remoção de halos nas bordas, 0 a 100 (padrão 60, como no estúdio;\n"
    "                        100 tira toda a cor do fundo das bordas)\n"
    "  --largura-px N        largura do PNG em pixels, até a do arquivo (padrão: a do arquivo)\n";

constexpr const char* kNoBorder =
    "Não deu para identificar o fundo com segurança (a borda da imagem não tem uma cor dominante). "
    "Informe a cor com --cor #rrggbb.";

// Every option is checked before the output is opened, so a wrong call ends with a usage error and
// exit 2.
int runFundo(const std::vector<std::string>& args) {
  const Args given("fundo", args,
                   {{{"-o", "--saida"}}, {{"--cor"}}, {{"--tolerancia"}}, {{"--suavidade"}}, {{"--modo"}}, {{"--limpeza"}},
                    {{"--largura-px"}}, {{"--halos"}}});
  // word(0) is the first positional argument.
  const std::string input = given.word(0), output = given.value("-o", "");
  if (input.empty() || output.empty()) throw UsageError("Informe a imagem e a saída: kolmipro fundo ENTRADA -o SAIDA.png");
  const std::string colourText = given.value("--cor", "auto");
  const std::string modeText = given.value("--modo", "conectado");
  if (modeText != "conectado" && modeText != "global")
    throw UsageError("Modo desconhecido: " + modeText + " (use conectado ou global).");
  std::optional<Rgb8> asked;
  if (colourText != "auto") {
    asked = parseHexColor(colourText);
    if (!asked) throw UsageError("Cor inválida: " + colourText + " (use auto ou #rrggbb).");
  }
  // No default here: when the option is absent, a given colour falls back to 25 and auto falls
  // back to the detected tolerance.
  const auto tolerance = given.number("--tolerancia", 0, 100);
  ColourOp op;
  // Missing options keep ColourOp's own defaults.
  op.softness = given.number("--suavidade", 0, 100, op.softness);
  op.cleanup = given.number("--limpeza", 0, 100, op.cleanup);
  op.mode = modeText == "global" ? ColourMode::global : ColourMode::connected;
  const auto widthPx = given.number("--largura-px", 1, 16384);

  // Opened before reading, but nothing replaces an existing file until commit, so every refusal
  // below leaves it as it was.
  OutputFile out(output);
  const Raster file = readImageFile(input);
  // The colour and seeds come from the working-size copy, as in the studio, while the PNG is
  // rendered from the full file.
  const Raster working = reduceToWorkingSize(file.view());
  std::vector<NormPoint> seeds;
  if (asked) {
    op.colour = asked;
    op.tolerance = tolerance.value_or(25);
    // Seeds are the border points of the asked colour within the tolerance, inset from the edge by
    // borderSeedInset.
    seeds = borderSeeds(working.view(), *asked, op.tolerance, borderSeedInset(working.width, working.height));
    // Connected removal grows from seeds, so having none means nothing to remove; global mode
    // needs no seed.
    if (seeds.empty() && op.mode == ColourMode::connected)
      throw UserError("A borda da imagem não tem a cor " + toHex(*asked) + ": nada a remover no modo conectado.");
  } else {
    const auto border = detectBorderColour(working.view());
    // Refused when the border has no dominant colour, or has one with no seed points.
    if (!border || border->seeds.empty()) throw UserError(kNoBorder);
    op.colour = border->colour;
    op.tolerance = tolerance.value_or(border->tolerance);
    seeds = border->seeds;
  }
  // The first seed is set whenever there is one; the full list is kept only in connected mode with
  // more than one seed.
  if (!seeds.empty()) op.seed = seeds.front();
  if (op.mode == ColourMode::connected && seeds.size() > 1) op.seeds = seeds;

  Raster sized;
  // Resized only when the asked width differs from the file's.
  if (widthPx && *widthPx != file.width) {
    if (*widthPx > file.width)
      throw UserError("--largura-px passa da largura do arquivo (" + std::to_string(file.width) + " px): o fundo não amplia a imagem.");
    // reduceToFit takes the longer side: 240×160 at 120 px gives side 120 and so 120×80; 100×200
    // at 50 px gives side round(50 × 200 / 100) = 100, and so 50×100.
    const double side = file.width >= file.height ? *widthPx : std::round(*widthPx * file.height / file.width);
    sized = reduceToFit(file.view(), static_cast<int32_t>(side));
  }
  // width 0 means no resize was made.
  const Raster& picture = sized.width ? sized : file;
  CutRecipe recipe;
  recipe.ops.push_back(op);
  recipe.refine.defringe = given.number("--halos", 0, 100, recipe.refine.defringe);
  int32_t share = 0;
  try {
    // Returns the share of the image that was removed, printed below as a percentage.
    share = writeCutoutPng({picture.view(), {}, {}}, recipe, out.sink());
  } catch (const UserError& e) {
    throw UserError(std::string("Não foi possível gerar o PNG: ") + e.what());
  }
  // The old file is replaced only here, after the PNG was fully written.
  out.commit();
  std::printf("%s: %d × %d px, fundo %s (tolerância %s) removido: %d%% da imagem saiu.\n", output.c_str(), picture.width,
              picture.height, toHex(*op.colour).c_str(), formatBrNumber(op.tolerance, 0, 1).c_str(), share);
  return 0;
}

const Registration registration{{
    "fundo",
    "Remove um fundo de cor uniforme e grava um PNG transparente.",
    kUsage,
    runFundo,
}};

}  // namespace
}  // namespace kp::cli
