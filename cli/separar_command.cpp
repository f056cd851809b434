// `kolmipro separar ENTRADA --metodo spot|cmyk|simulado [opções] -o SAIDA.zip`: the screen-printing
// films of one artwork, through the engine code the studio's separation uses: the palette of the
// working raster (long side 1200 px), the separation document with the method's defaults, and the
// package (films at the film DPI, composite preview, manifest, production notes), streamed into
// the ZIP. The output is replaced only when the whole package was written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/error.h"
#include "engine/imaging/reduce.h"
#include "engine/separation/film_export.h"
#include "engine/separation/palette_analysis.h"
#include "engine/separation/separation_ops.h"
#include "engine/separation/vector_layers.h"

namespace kp::cli {
namespace {

// Printed by main when "--help" appears anywhere among this command's arguments.
constexpr const char* kUsage =
    "Uso: kolmipro separar ENTRADA --metodo spot|cmyk|simulado [opções] -o SAIDA.zip\n\n"
    "Separa a arte (PNG, JPEG, WebP ou GIF) em canais de serigrafia e grava os fotolitos num ZIP:\n"
    "um PNG por tela, todos do mesmo tamanho, com marcas de registro, identificação e o DPI gravado,\n"
    "mais a prévia composta, manifesto.json e notas-de-producao.txt.\n\n"
    "  -o, --saida ARQUIVO   o ZIP de saída\n"
    "  --metodo M            spot (cores chapadas), cmyk (aproximado) ou simulado\n"
    "  --cores N             número de tintas (spot e simulado), 1 a 32 (padrão: o sugerido pela análise)\n"
    "  --camiseta #rrggbb    cor do tecido da prévia (padrão #ffffff)\n"
    "  --base-branca         gera a base branca sob as cores (tecido escuro)\n"
    "  --largura-cm N        largura impressa da arte, 1 a 200 cm (padrão 30; a altura segue a proporção)\n"
    "  --margem-mm N         margem do filme, 0 a 100 mm (padrão 15)\n"
    "  --dpi N               300, 360, 600, 720 ou 1200 (padrão 600)\n"
    "  --lpi N               retícula em todos os canais, 10 a 150 LPI (padrão: sólido em spot, 45 nos outros)\n"
    "  --negativo            tinta em branco sobre preto\n"
    "  --preto-e-branco      fotolitos de 1 bit em vez de escala de cinza\n"
    "  --camadas ARQUIVO     também grava as camadas vetoriais (um SVG por canal, mesmo registro) neste ZIP\n";

// An unknown method is a UserError, so main exits 1, not 2; the message keeps the word as given,
// e.g. "Método desconhecido: aquarela".
SeparationMode parseMethod(const std::string& m, const Args& given) {
  if (m == "spot") return SeparationMode::spot;
  if (m == "cmyk") return SeparationMode::cmyk;
  if (m == "simulado") return SeparationMode::simulated;
  throw UserError("Método desconhecido: " + m + " " + given.seeHelp());
}

// UTC time in the form YYYY-MM-DDTHH:MM:SSZ for the package's createdAt; the 20 characters and the
// terminator fit in 32.
std::string isoNow() {
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// ZIP entry times carry no time zone, so local time is used; tm_year counts from 1900 and tm_mon
// from 0, hence the offsets.
ZipDate zipNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// The last path component without its last extension: "/a/logo.final.png" gives "logo.final". With
// no slash, npos + 1 wraps to 0 and the whole path is kept; a name starting with its only dot,
// like ".png", is kept whole.
std::string artNameOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Every argument check comes before the OutputFile is made, so a refused call never creates a
// temporary; after it, any throw before commit leaves the existing output as it was.
int runSeparar(const std::vector<std::string>& args) {
  const Args given("separar", args,
                   {{{"-o", "--saida"}}, {{"--metodo"}}, {{"--cores"}}, {{"--camiseta"}}, {{"--base-branca"}, false},
                    {{"--largura-cm"}}, {{"--margem-mm"}}, {{"--dpi"}}, {{"--lpi"}}, {{"--negativo"}, false},
                    {{"--preto-e-branco"}, false}, {{"--camadas"}}});
  // An empty string means the positional input or the -o value is missing.
  const std::string input = given.word(0), output = given.value("-o", "");
  const auto method = given.value("--metodo");
  if (input.empty() || output.empty() || !method)
    throw UserError("Informe a imagem, o método e a saída: kolmipro separar ENTRADA --metodo spot -o SAIDA.zip");
  const SeparationMode mode = parseMethod(*method, given);
  // Unset leaves the ink count to the analysis, which then gets 0.
  const auto colours = given.number("--cores", 1, kMaxChannels);
  // Starts white so that *fabric below always holds a value; a bad --camiseta throws before that.
  std::optional<Rgb8> fabric{Rgb8{255, 255, 255}};
  if (const auto shirt = given.value("--camiseta")) {
    fabric = parseHexColor(*shirt);
    if (!fabric) throw UserError("Cor inválida para --camiseta: " + *shirt + " (use #rrggbb).");
  }
  // The range check lets 500 through; only the listed values pass the next test.
  const double dpi = given.number("--dpi", 300, 1200, 600);
  if (dpi != 300 && dpi != 360 && dpi != 600 && dpi != 720 && dpi != 1200)
    throw UserError("DPI do filme deve ser 300, 360, 600, 720 ou 1200.");
  const auto lpi = given.number("--lpi", 10, 150);

  // Opened before the input is read, so a target that is a folder or an unwritable folder fails
  // first; an unreadable input then throws and the destructor removes the temporary.
  OutputFile out(output);
  const Raster file = readImageFile(input);
  FilmJob job;
  job.artName = artNameOf(input);
  job.color = given.has("--preto-e-branco") ? PngColor::bilevel : PngColor::gray;
  // Centimetres to millimetres: --largura-cm 8 gives 80 mm, and the height follows the file's
  // aspect.
  job.settings.artWidthMm = given.number("--largura-cm", 1, 200, 30) * 10;
  job.settings.artHeightMm = artHeightForAspect(job.settings.artWidthMm, file.width, file.height);
  job.settings.marginMm = given.number("--margem-mm", 0, 100, 15);
  job.settings.dpi = dpi;
  job.settings.polarity = given.has("--negativo") ? FilmPolarity::negative : FilmPolarity::positive;

  // The full image at the film's art size at most: a bigger file is reduced once here.
  const FilmGeometry g = filmGeometry(job.settings);
  // Reduced to the longer art side from the film geometry, so the decoded file is shrunk once and
  // every later step works on this copy.
  const Raster source = reduceToFit(file.view(), std::max(g.artW, g.artH));
  std::vector<std::string> palette;
  // CMYK takes no palette: createSeparation gets an empty list, and only spot and simulated
  // analyse the working raster.
  if (mode != SeparationMode::cmyk) {
    const Raster working = workingRaster(source.view());
    const auto analysis = analysePalette(working.view(), colours ? static_cast<int32_t>(*colours) : 0);
    if (!analysis) throw UserError("A imagem não tem pixels visíveis.");
    // Analysis notes go to standard error, keeping standard output for the result lines.
    std::fprintf(stderr, "%s\n", analysis->automatic.explanation.c_str());
    if (analysis->warning) std::fprintf(stderr, "%s\n", analysis->warning->c_str());
    for (const auto& c : analysis->clusters) palette.push_back(c.hex);
  }
  job.doc = createSeparation(mode, palette);
  job.doc.white.enabled = given.has("--base-branca");
  // --lpi forces halftoning on every channel; without it each channel keeps the defaults
  // createSeparation set for the method.
  if (lpi)
    for (auto& c : job.doc.channels) c.halftone.enabled = true, c.halftone.lpi = *lpi;

  PackageOptions options;
  options.fabric = *fabric;
  options.createdAt = isoNow();
  options.date = zipNow();
  PackageResult result;
  // Engine refusals are prefixed so the line says the export failed; other exceptions reach main
  // unchanged.
  try {
    result = writeSeparationZip(source.view(), job, options, out.sink());
  } catch (const UserError& e) {
    throw UserError(std::string("Não foi possível exportar: ") + e.what());
  }
  // The film package is committed before the layers are made, so a failure in the layers ZIP
  // leaves the films written but still exits 1.
  out.commit();
  if (const auto layersPath = given.value("--camadas")) {
    OutputFile layersOut(*layersPath);
    const Raster working = workingRaster(source.view());
    // Millimetres per working-raster pixel: a 300 mm art over a 1200 px wide raster gives 0.25.
    const SeparationResult preview = separate(working.view(), job.doc, job.settings.artWidthMm / working.width);
    const auto layers = vectorLayers(preview, job.doc, job.settings.artWidthMm, job.settings.artHeightMm);
    const VectorZipResult z =
        writeVectorLayersZip(layers, job.artName, job.settings.artWidthMm, job.settings.artHeightMm, options.date, layersOut.sink());
    layersOut.commit();
    std::printf("%s: %s\n", layersPath->c_str(), z.message.c_str());
  }
  // Info-level findings are dropped; the rest go to standard error after the package is safely on
  // disk.
  for (const auto& f : result.findings)
    if (f.level != FindingLevel::info) std::fprintf(stderr, "%s\n", f.message.c_str());
  for (const auto& n : result.films.notices) std::fprintf(stderr, "%s\n", n.c_str());
  std::printf("%s: %s\n", output.c_str(), result.message.c_str());
  for (const auto& f : result.films.films)
    std::printf("  %s  %s (%s)\n", f.file.c_str(), f.channel.c_str(), f.halftone.c_str());
  return 0;
}

// Name, summary, usage and runner are what main lists in the general help, prints for --help and
// calls.
const Registration kRegistration({"separar", "fotolitos de serigrafia (spot, CMYK ou simulado) num ZIP", kUsage, runSeparar});

}  // namespace
}  // namespace kp::cli
