// `kolmipro gang PASTA|ARQUIVOS… --largura-cm 57 [opções] -o SAIDA.png|.zip`: a DTF roll from a folder
// of PNG, JPEG, WebP and SVG files, through the engine the gang sheet tool uses: each file imported
// (dimensions read from the header and refused above the limit before any decoding; SVGs only
// through the engine's import, drawn from the sanitised document), laid out by boxes or nested by
// the shape of the ink with the seeded optimiser, checked, and exported in bands at the roll's DPI
// (one PNG, or parts cut between pieces in a ZIP). The output is replaced only when it was written.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/encode/png_header.h"
#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/art_analysis.h"
#include "engine/gangsheet/optimiser.h"
#include "engine/gangsheet/raster_painter.h"
#include "engine/gangsheet/sheet_checks.h"
#include "engine/gangsheet/sheet_export.h"
#include "engine/gangsheet/svg_painter.h"
#include "engine/imaging/image_header.h"
#include "engine/vector/svg_import.h"

namespace kp::cli {
namespace {

// 80 << 20 = 83,886,080 bytes, the most that is read from one input file.
constexpr int64_t kMaxFileBytes = int64_t{80} << 20;
// Width × height taken from the header, checked before decoding.
constexpr int64_t kMaxArtPixels = 150'000'000;

constexpr const char* kUsage =
    "Uso: kolmipro gang PASTA|ARQUIVOS… --largura-cm N [opções] -o SAIDA.png|SAIDA.zip\n\n"
    "Monta a bobina de DTF com as artes (PNG, JPEG, WebP ou SVG) de uma pasta ou da lista de arquivos:\n"
    "cada arte no tamanho dado pelo DPI do arquivo (300 DPI quando não tem), encaixadas pelo contorno da\n"
    "tinta (ou por caixas), conferidas e gravadas num PNG RGBA no tamanho físico, com o DPI gravado, ou\n"
    "em partes num ZIP com LEIA-ME.txt.\n\n"
    "  -o, --saida ARQUIVO     .png (um arquivo) ou .zip (com --dividir-cm)\n"
    "  --largura-cm N          largura do filme, 1 a 500 cm\n"
    "  --dpi N                 resolução da bobina, 72 a 2400 (padrão 300)\n"
    "  --espaco-mm N           espaço mínimo entre as peças, 0 a 100 mm (padrão 3)\n"
    "  --margem-mm N           margens laterais, 0 a 100 mm (padrão 5)\n"
    "  --aninhar               encaixe pelo contorno da tinta com otimização (padrão)\n"
    "  --caixas                encaixe convencional por caixas\n"
    "  --tempo-s N             tempo da otimização, 0 a 600 s (padrão 10; 0: só o número de tentativas)\n"
    "  --tentativas N          rodadas da otimização, 0 a 100000 (padrão 240)\n"
    "  --copias ARQUIVO=N      cópias de uma arte, 1 a 2000 (repita para várias artes)\n"
    "  --comprimento-max-cm N  comprimento máximo da bobina, 1 a 100000 cm (padrão: sem limite)\n"
    "  --dividir-cm N          divide em partes de até N cm (mínimo 20), gravadas num ZIP\n"
    "  --midia-inteira         o arquivo cobre a largura total da mídia (margens transparentes);\n"
    "                          sem ela, só a largura útil\n";

// Number text with Brazilian separators and at most `decimals` places.
std::string br(double v, int32_t decimals = 2) { return formatBrNumber(v, 0, decimals); }

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
std::string stemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The length is checked first, so short files are never read out of bounds.
bool startsWith(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> sig, size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// The SVG test of the content: optional byte-order mark, white space, XML declaration, comments and
// doctype, then "<svg" followed by white space or ">".
bool looksLikeSvg(const std::vector<uint8_t>& bytes) {
  // Only the first 512 bytes are looked at; a prologue longer than that fails the test.
  std::string t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 512)));
  // rfind(…, 0) == 0 tests only the start; a UTF-8 byte-order mark is 3 bytes.
  size_t i = t.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  const auto skipSpace = [&] {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  };
  // With no match, or no closing text within the 512 bytes, i stays where it was and false is
  // returned.
  const auto skipBlock = [&](const char* open, const char* close) {
    if (t.compare(i, std::strlen(open), open) != 0) return false;
    const size_t end = t.find(close, i);
    if (end == std::string::npos) return false;
    i = end + std::strlen(close);
    return true;
  };
  skipSpace();
  if (skipBlock("<?xml", "?>")) skipSpace();
  // Comments and doctypes are skipped in any order and number, until neither matches at i.
  for (bool more = true; more;) {
    more = skipBlock("<!--", "-->") || skipBlock("<!DOCTYPE svg", ">") || skipBlock("<!doctype svg", ">");
    skipSpace();
  }
  // At least 5 characters must remain: "<svg" and the one after it.
  if (i + 4 >= t.size()) return false;
  std::string head = t.substr(i, 4);
  // Case-insensitive, so "<SVG" passes too.
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return head == "<svg" && (std::isspace(static_cast<unsigned char>(t[i + 4])) || t[i + 4] == '>');
}

// Millimetres from an SVG width or height with a two-letter unit; unitless, px or percent values
// give nothing.
std::optional<double> svgLengthMm(const std::string& text) {
  // Millimetres per unit: 1 in = 25.4 mm, 1 pt = 1/72 in, 1 pc = 1/6 in.
  static const std::pair<const char*, double> units[] = {{"mm", 1}, {"cm", 10}, {"in", 25.4}, {"pt", 25.4 / 72}, {"pc", 25.4 / 6}};
  for (const auto& [unit, factor] : units) {
    // A size of at most 2 rules out a bare unit with no number.
    if (text.size() <= 2 || text.compare(text.size() - 2, 2, unit) != 0) continue;
    char* end = nullptr;
    const std::string number = text.substr(0, text.size() - 2);
    const double v = std::strtod(number.c_str(), &end);
    // strtod must use the whole number text and give a positive finite value: "210mm" gives 210,
    // "8.5in" 215.9 and "72pt" 25.4, while "10 mm" fails on the space.
    if (end && *end == 0 && std::isfinite(v) && v > 0) return v * factor;
  }
  return std::nullopt;
}

// An imported art, the file it came from, and the painter the export draws it with.
struct LoadedArt {
  GangArt art;
  std::string path;
  std::shared_ptr<const ArtPainter> painter;
};

// The kind is chosen by the leading bytes, never by the extension; each refusal is a UserError
// with a short reason, which the caller prints beside the file name.
LoadedArt importFile(const std::string& path, const std::string& id) {
  const std::vector<uint8_t> bytes = readInputFile(path, kMaxFileBytes);
  LoadedArt out;
  out.path = path;
  out.art.id = id, out.art.name = stemOf(path), out.art.origin = "arquivo";
  // PNG signature start; JPEG SOI followed by a marker byte; WebP as a RIFF container with WEBP at
  // offset 8.
  const bool png = startsWith(bytes, {137, 80, 78, 71}), jpeg = startsWith(bytes, {255, 216, 255});
  const bool webp = startsWith(bytes, {'R', 'I', 'F', 'F'}) && startsWith(bytes, {'W', 'E', 'B', 'P'}, 8);
  if (png || jpeg || webp) {
    const ImageHeader header = readImageHeader(bytes);
    // A 64-bit product, so two large 32-bit sides cannot overflow.
    const int64_t pixels = int64_t{header.width} * header.height;
    if (pixels > kMaxArtPixels)
      throw UserError("imagem grande demais (" + br(std::round(pixels / 1e6), 0) + " milhões de pixels; limite 150 milhões)");
    Raster image = readImageFile(path);
    analyseArtPixels(image.view(), out.art);
    if (png)
      if (auto h = readPngHeader(bytes); h && h->dpi > 0) out.art.fileDpi = h->dpi;
    out.painter = std::make_shared<RasterArtPainter>(std::move(image));
    return out;
  }
  // Anything that is not a raster must pass the content test before the SVG importer sees it.
  if (!looksLikeSvg(bytes)) throw UserError("formato não reconhecido pelo conteúdo (use PNG, JPG, WebP ou SVG)");
  SvgImportResult imported;
  try {
    imported = importSvg(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const UserError& e) {
    // Import errors keep their reason after a fixed prefix.
    throw UserError(std::string("SVG inválido ou inseguro: ") + e.what());
  }
  if (imported.document.objects.empty()) throw UserError("o SVG não tem formas desenháveis");
  out.art.kind = ArtKind::svg;
  int32_t w = 0, h = 0;
  // Pixel size for drawing, used for both the preview and the painter.
  svgArtSize(imported.document, w, h);
  const auto sw = svgLengthMm(imported.document.width), sh = svgLengthMm(imported.document.height);
  // A physical size is set only when both width and height parse.
  if (sw && sh) out.art.svgWidthMm = sw, out.art.svgHeightMm = sh;
  auto painter = std::make_shared<SvgArtPainter>(std::move(imported.document), w, h);
  Raster preview(w, h);
  // One full-size preview is drawn so the ink is analysed the same way as for raster arts.
  painter->paint({preview.pixels.data(), w, h, int64_t{w} * 4, 0}, {0, 0, w, h}, {0, 0, double(w), double(h)}, 0);
  analyseArtPixels(preview.view(), out.art);
  // No alpha box means nothing visible was drawn.
  if (!out.art.alphaBox) throw UserError("o SVG não pôde ser desenhado");
  out.painter = std::move(painter);
  return out;
}

// Each folder expands to its regular files, sorted by path, skipping names that start with a dot;
// other words pass through as given, so a missing file fails later at import; the error_code
// overloads make an unreadable folder add nothing instead of throwing.
std::vector<std::string> inputFiles(const Args& given) {
  std::vector<std::string> files;
  for (const std::string& word : given.words()) {
    std::error_code ec;
    if (std::filesystem::is_directory(word, ec)) {
      std::vector<std::string> inFolder;
      for (const auto& entry : std::filesystem::directory_iterator(word, ec))
        if (entry.is_regular_file(ec) && entry.path().filename().string()[0] != '.') inFolder.push_back(entry.path().string());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else {
      files.push_back(word);
    }
  }
  return files;
}

// Local time for the ZIP entries: tm_year counts from 1900 and tm_mon from 0.
ZipDate zipNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Monotonic milliseconds, so a clock change during a run cannot distort the timing or the
// optimiser's budget.
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Options are checked, arts imported, laid out and checked; the output is opened only after the
// checks pass and replaced only after the export.
int runGang(const std::vector<std::string>& args) {
  const Args given("gang", args,
                   {{{"-o", "--saida"}}, {{"--largura-cm"}}, {{"--dpi"}}, {{"--espaco-mm"}}, {{"--margem-mm"}}, {{"--aninhar"}, false},
                    {{"--caixas"}, false}, {{"--tempo-s"}}, {{"--tentativas"}}, {{"--copias"}}, {{"--comprimento-max-cm"}}, {{"--dividir-cm"}}, {{"--midia-inteira"}, false}},
                   100000);
  const std::string output = given.value("-o", "");
  const auto widthCm = given.number("--largura-cm", 1, 500);
  if (given.words().empty() || output.empty() || !widthCm)
    throw UserError("Informe as artes, a largura do filme e a saída: kolmipro gang PASTA --largura-cm 57 -o bobina.png");
  if (given.has("--aninhar") && given.has("--caixas")) throw UserError("Use --aninhar ou --caixas, não os dois.");
  std::string ext = std::filesystem::path(output).extension().string();
  // Lowercased, so ".PNG" or ".Zip" are accepted.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext != ".png" && ext != ".zip") throw UserError("A saída deve terminar em .png ou .zip.");

  GangRoll roll;
  roll.preset = "custom";
  // Centimetres to millimetres: 57 cm is 570 mm.
  roll.mediaWidthMm = *widthCm * 10;
  roll.dpi = static_cast<int32_t>(std::lround(given.number("--dpi", 72, 2400, 300)));
  // One gap both across and along the roll; one margin on both sides.
  roll.gapXMm = roll.gapYMm = given.number("--espaco-mm", 0, 100, 3);
  roll.marginLeftMm = roll.marginRightMm = given.number("--margem-mm", 0, 100, 5);
  // A 1 cm film with the default 5 mm margins leaves a usable width of 0, which is refused here.
  if (usableWidthMm(roll) < 10) throw UserError("As margens não deixam largura útil no filme.");
  if (auto maxCm = given.number("--comprimento-max-cm", 1, 100000)) roll.maxLengthMm = *maxCm * 10;
  std::map<std::string, double> copies;
  for (const auto& [flag, value] : given.given()) {
    if (flag != "--copias") continue;
    // The last '=' splits, so a name holding '=' still works: "a=b.png=3" is 3 copies of
    // "a=b.png"; position 0 means no name was given.
    const size_t eq = value.rfind('=');
    if (eq == std::string::npos || eq == 0) throw UserError("Use --copias ARQUIVO=N, por exemplo --copias logo.png=10.");
    const double n = parseNumber(value.substr(eq + 1), "--copias");
    checkRange(n, 1, 2000, "--copias", value.substr(eq + 1));
    // Whole numbers only: 2.5 passes the range check but not this one.
    if (n != std::floor(n)) throw UserError("Valor inválido para --copias: " + value.substr(eq + 1) + ".");
    // A repeated name keeps its last count.
    copies[value.substr(0, eq)] = n;
  }

  // Import: a failing file is reported and skipped, as the studio does.
  std::vector<LoadedArt> loaded;
  int64_t failed = 0;
  for (const std::string& path : inputFiles(given)) {
    // Ids follow the count of arts already loaded, so they run a1, a2, … with no gap when a file
    // fails.
    try {
      loaded.push_back(importFile(path, "a" + std::to_string(loaded.size() + 1)));
    } catch (const UserError& e) {
      std::fprintf(stderr, "%s: %s\n", fileNameOf(path).c_str(), e.what());
      ++failed;
    }
  }
  if (loaded.empty()) throw UserError("Nenhuma arte importada.");
  std::printf("%s arte(s) importada(s)%s.\n", br(double(loaded.size()), 0).c_str(),
              failed ? ("; " + br(double(failed), 0) + " com erro (veja acima)").c_str() : "");
  std::vector<GangArt> arts;
  std::vector<GangItem> items;
  for (size_t i = 0; i < loaded.size(); ++i) {
    const GangArt& art = loaded[i].art;
    arts.push_back(art);
    GangItem item;
    // Items are made in the same order as arts, so items[i] belongs to arts[i], which the warnings
    // below rely on.
    item.id = "g" + std::to_string(i + 1), item.artId = art.id, item.name = art.name;
    const SizeMm size = defaultItemSize(art, roll);
    item.widthMm = size.widthMm, item.heightMm = size.heightMm;
    const std::string file = fileNameOf(loaded[i].path);
    // The full file name is tried first, then the stem, so "--copias logo=5" also matches
    // logo.png.
    if (copies.count(file)) item.qty = copies[file];
    else if (copies.count(art.name)) item.qty = copies[art.name];
    items.push_back(item);
  }
  checkCopyCount(items);

  const double started = nowMs();
  GangLayout layout;
  std::string method;
  double baselineMm = 0;
  if (given.has("--caixas")) {
    const Arrangement boxes = arrangeSheet(items, roll, nullptr);
    layout = boxes.layout, method = "caixas";
  } else {
    OptimiseOptions options;
    // Seconds to milliseconds.
    options.budgetMs = given.number("--tempo-s", 0, 600, 10) * 1000;
    options.attempts = static_cast<int32_t>(given.number("--tentativas", 0, 100000, 240));
    // The clock is passed only with a budget; with --tempo-s 0, only the attempt count bounds the
    // search.
    if (options.budgetMs > 0) options.nowMs = nowMs;
    const Optimised best = optimiseSheet(items, roll, arts, options);
    layout = best.layout, method = best.report.method;
    // The first candidate's length is the baseline the stats measure the saving against; boxes
    // mode leaves it at 0, so no saving is printed.
    baselineMm = best.report.candidates[0].lengthMm;
  }
  const InkShapes shapes(arts);
  // Length measured with the ink shapes, not only the boxes.
  const double lengthMm = sheetLengthMm(layout.placements, items, roll, &shapes);
  const SheetStats stats = sheetStats(layout.placements, items, shapes, roll, baselineMm > 0 ? std::optional(baselineMm) : std::nullopt);
  std::printf("Bobina: %s × %s cm, %s de %s peças (%s, %s s).\n", br(roll.mediaWidthMm / 10).c_str(), br(lengthMm / 10).c_str(),
              br(double(stats.placed), 0).c_str(), br(double(stats.requested), 0).c_str(),
              method == "contorno" ? "encaixe pelo contorno da tinta" : "encaixe por caixas", br((nowMs() - started) / 1000, 1).c_str());
  std::printf("Aproveitamento: %s %% da área útil com tinta (%s %% pelas caixas da tinta).\n", br(stats.realOccupancyPct, 1).c_str(),
              br(stats.occupancyPct, 1).c_str());
  if (stats.savedLengthMm > 0)
    std::printf("Economia: %s cm de filme (%s %%) em relação ao encaixe por caixas.\n", br(stats.savedLengthMm / 10).c_str(),
                br(stats.savedPct, 1).c_str());

  // Sheet problems come first, then each art's warnings at the roll's DPI.
  std::vector<SheetProblem> problems = checkSheet(layout.placements, items, roll, &shapes);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto warnings = artWarnings(arts[i], items[i], roll.dpi);
    problems.insert(problems.end(), warnings.begin(), warnings.end());
  }
  // Unplaced copies lead the list as an error that gives the first one's reason.
  if (!layout.unplaced.empty())
    problems.insert(problems.begin(), SheetProblem{"error", "unplaced",
                                                   br(double(layout.unplaced.size()), 0) + " cópia(s) não couberam: " +
                                                       layout.unplaced[0].reason + ".",
                                                   {}, ""});
  bool errors = false;
  for (const SheetProblem& p : problems) {
    std::printf("Conferência (%s): %s\n", p.level == "error" ? "erro" : p.level == "warning" ? "aviso" : "info", p.message.c_str());
    errors = errors || p.level == "error";
  }
  // Checked before the general error, so the message gives how many pieces are missing out of how
  // many were asked for.
  if (!layout.unplaced.empty())
    throw UserError("Faltam " + br(double(layout.unplaced.size()), 0) + " de " + br(double(stats.requested), 0) +
                    " peças na bobina: resolva na conferência antes de exportar.");
  if (errors) throw UserError("Corrija os erros da conferência antes de exportar.");
  std::printf("Conferência: nenhum erro.\n");

  GangExportRequest request;
  request.placements = layout.placements, request.items = items, request.arts = arts, request.roll = roll;
  request.sheetLengthMm = lengthMm;
  if (auto split = given.number("--dividir-cm", 1, 100000)) request.splitMm = *split * 10;
  if (given.has("--midia-inteira")) request.area = ExportArea::media;
  request.date = zipNow();
  std::map<std::string, std::shared_ptr<const ArtPainter>> painters;
  for (const LoadedArt& l : loaded) painters[l.art.id] = l.painter;
  OutputFile file(output);
  // Painters are looked up by art id; an unknown id gives nullptr.
  const GangExportResult result =
      exportSheet(request, [&](const GangArt& art) { return painters.count(art.id) ? painters[art.id] : nullptr; }, file.sink());
  // Checked after writing but before commit, so an extension that does not match the export's
  // choice leaves the existing output untouched.
  if (result.zip != (ext == ".zip"))
    throw UserError(result.zip ? "A bobina foi dividida em partes: use uma saída .zip." : "A bobina cabe num arquivo só: use uma saída .png.");
  file.commit();
  if (result.zip) {
    std::printf("ZIP gravado: %s partes a %d DPI, %s peças, nenhuma cortada.\n", br(double(result.parts.size()), 0).c_str(), result.dpi,
                br(double(layout.placements.size()), 0).c_str());
  } else {
    // A single PNG has exactly one part.
    const ExportPart& p = result.parts[0];
    std::printf("PNG RGBA gravado: %lld × %lld px a %d DPI (%s × %s cm), %s peças. Conferido: dimensões e DPI do arquivo.\n",
                static_cast<long long>(p.widthPx), static_cast<long long>(p.heightPx), result.dpi, br(p.widthMm / 10).c_str(),
                br(p.heightMm / 10).c_str(), br(double(p.pieces), 0).c_str());
  }
  return 0;
}

// Registered under "gang" during static initialisation.
const Registration kGang{{"gang", "monta a bobina de DTF (gang sheet) com várias artes", kUsage, runGang}};

}  // namespace
}  // namespace kp::cli
