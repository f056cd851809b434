/*
 * Turns the user's settings and the image analysis into a VectorisePlan. A preset chosen by kind
 * and quality supplies the working side, colour count, speckle, simplification, corner angle and
 * precision. A stroke level adds to simplification and corners and sets the contour tracer's
 * tolerances, and advanced overrides replace preset values. buildVectorisePlan branches into the
 * mono, flat or engine pipeline, each with its own working-size rule and user notes. strokeContour
 * and traceParams turn a stroke level into source-pixel contour parameters and those into
 * working-pixel tracer parameters.
 */
#include "engine/vector/vectorise_plan.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"

namespace kp {
namespace {

// Radians per degree.
constexpr double kDegree = 3.14159265358979323846 / 180;

struct Preset {
  const char* kind;
  const char* quality;
  int32_t side, maxColors;
  double speckle, simplify, corners;
  // side is the target longer working side; corners is in degrees; a precision of 0 becomes 6 in
  // the engine pipeline.
  int32_t precision;  // 0: the tracer's full precision
};

// Four kinds × three qualities; a kind and quality pair not in the table makes buildVectorisePlan
// throw.
constexpr Preset kPresets[] = {
    {"logo", "fast", 1200, 16, 2, 1, 60, 0},          {"logo", "balanced", 2000, 16, 2, 1, 60, 0},
    {"logo", "detailed", 2800, 24, 1, 0.75, 60, 0},   {"illustration", "fast", 1000, 48, 6, 1, 60, 0},
    {"illustration", "balanced", 1600, 64, 8, 1, 60, 7}, {"illustration", "detailed", 2048, 96, 4, 0.5, 60, 7},
    {"detailed", "fast", 1400, 96, 3, 0.5, 60, 7},    {"detailed", "balanced", 2048, 128, 2, 0.5, 60, 7},
    {"detailed", "detailed", 2048, 160, 2, 0, 60, 7}, {"photo", "fast", 900, 32, 10, 1.5, 60, 0},
    {"photo", "balanced", 1300, 48, 8, 1.5, 60, 0},   {"photo", "detailed", 1800, 64, 6, 1, 60, 0},
};

// The stroke levels "Fiel", "Suave", "Bem suave".
struct StrokeLevel {
  // addSimplify and addCorners are added to the preset's simplify and corners; blur is in source
  // pixels; minTurnDegrees is converted to radians.
  double addSimplify, addCorners, blur, epsilon, alphaMax, mergeTol, minEdge, minTurnDegrees;
};
constexpr StrokeLevel kLevels[3] = {
    {0, 0, 0, 0.45, 0.85, 0.2, 1.6, 18},
    {0.75, 15, 0, 0.6, 1, 0.3, 2.4, 25},
    {1.75, 35, 0.7, 0.9, 1.25, 0.5, 3.4, 35},
};

// Any unrecognised quality is labelled as balanced.
const char* qualityLabel(const std::string& quality) {
  if (quality == "fast") return "Rápida";
  if (quality == "detailed") return "Mais detalhes";
  return "Equilibrada";
}

// Rounds half up and never returns less than 1: 0.4 gives 1, 2.5 gives 3.
int32_t roundSize(double v) { return std::max(1, static_cast<int32_t>(std::floor(v + 0.5))); }

}  // namespace

ContourParams strokeContour(int32_t level, double smoothing) {
  // Out-of-range levels clamp to 0 or 2.
  const StrokeLevel& l = kLevels[std::clamp(level, 0, 2)];
  ContourParams c;
  // Example: level 1 with smoothing 2 gives epsilon 0.6 + 0.5 = 1.1 and mergeTol 0.3 + 0.3 = 0.6.
  c.epsilon = l.epsilon + 0.25 * smoothing;
  c.alphaMax = l.alphaMax;
  c.mergeTol = l.mergeTol + 0.15 * smoothing;
  c.minEdge = l.minEdge;
  c.minTurn = l.minTurnDegrees * kDegree;
  c.blur = l.blur;
  return c;
}

TraceParams traceParams(const ContourParams& c, double scale) {
  TraceParams p;
  // Lengths scale with the working scale; alphaMax and the turn angle are scale-free.
  p.epsilon = c.epsilon * scale;
  p.alphaMax = c.alphaMax;
  p.mergeTol = c.mergeTol * scale;
  p.unit = scale;
  p.minEdge = c.minEdge * scale;
  p.minTurn = c.minTurn;
  // The smallest kept area is the speck side squared in working pixels, at least 4: speck 4 at
  // scale 0.5 gives 4, and at scale 2 gives 64.
  p.minArea = std::max(4.0, (c.speck * scale) * (c.speck * scale));
  return p;
}

VectorisePlan buildVectorisePlan(const ImageAnalysis& analysis, const VectoriseSettings& settings) {
  VectorisePlan plan;
  // "auto" resolves to the analysis's suggested kind, and the preset is then looked up under that
  // name.
  const std::string kind = settings.kind == "auto" ? kindName(analysis.suggested) : settings.kind;
  const Preset* preset = nullptr;
  for (const Preset& p : kPresets)
    if (kind == p.kind && settings.quality == p.quality) preset = &p;
  if (!preset) throw UserError("Tipo de imagem ou qualidade desconhecidos: " + settings.kind + ", " + settings.quality + ".");
  plan.kind = kind;
  plan.quality = settings.quality;
  // L is at least 1 so the size ratios below never divide by zero.
  const double W = analysis.width, H = analysis.height, L = std::max(1.0, std::max(W, H));
  if (analysis.fakeBackground)
    plan.notes.push_back(
        "A imagem tem o quadriculado de \"transparência\" pintado nela (não é transparente de verdade). Ele foi removido: "
        "o vetor sai só com a arte, sem fundo.");
  // With no stroke level chosen, mono runs at 1 and the other pipelines at 0.
  const int32_t levelIndex = std::clamp(settings.smooth.value_or(settings.mono ? 1 : 0), 0, 2);
  const StrokeLevel& level = kLevels[levelIndex];
  const VectoriseAdvanced& adv = settings.advanced;
  // A maxColors override of 0 or less is ignored.
  const int32_t colors = adv.maxColors && *adv.maxColors > 0 ? *adv.maxColors : preset->maxColors;
  const double speckle = adv.speckle.value_or(preset->speckle);
  const double simplify = adv.smoothing.value_or(preset->simplify + level.addSimplify);
  const double corners = adv.corners.value_or(std::min(180.0, preset->corners + level.addCorners));

  if (settings.mono) {
    // Mono targets a longer side of 2400: 600 px is enlarged by 4, 200 px by at most 8, 2400..3200
    // px is kept, and 4000 px is reduced by 0.8 to 3200.
    const double e = L > 3200 ? 3200 / L : L >= 2400 ? 1 : std::min(8.0, 2400 / L);
    plan.workWidth = roundSize(W * e), plan.workHeight = roundSize(H * e);
    plan.scale = e;
    plan.notes.push_back(settings.mono->fillOnly
                             ? "Cor única sem o contorno: o filete fino de outra cor que acompanha a arte é retirado. Se a "
                               "arte não tiver contorno (degradê, várias cores, texto solto), ela sai inteira."
                             : "Cor única: tudo o que não é fundo vira uma forma só, na cor escolhida. Em imagem sem "
                               "transparência, o fundo é a cor da borda.");
    if (levelIndex == 2)
      plan.notes.push_back("Traço bem suave: arredonda as quinas e pode fechar detalhes muito finos. Se perder detalhe, use "
                           "Suave ou Fiel.");
    // Mono always reports kind "logo", and its speck defaults to 4, not to the preset's speckle.
    plan.kind = "logo";
    plan.pipeline = Pipeline::mono;
    plan.mono = settings.mono;
    plan.contour = strokeContour(levelIndex, adv.smoothing.value_or(0));
    plan.contour.speck = adv.speckle.value_or(4);
    return plan;
  }

  if (kind == "logo") {
    const double b = std::max(1, analysis.blockSize);
    // Each block of b pixels becomes e working pixels, with e from 1 to 8. For example, side 2000,
    // L 500 and b 4 give 2000 / 125 = 16, capped at 8, so the scale is 2 and a 500 px width works
    // at 1000.
    const double e = std::max(1.0, std::min(8.0, std::floor(preset->side / std::max(1.0, L / b) + 0.5)));
    plan.scale = e / b;
    plan.workWidth = roundSize(W / b * e), plan.workHeight = roundSize(H / b * e);
    if (static_cast<int32_t>(analysis.palette.size()) > colors)
      plan.notes.push_back("A arte tem " + std::to_string(analysis.palette.size()) + " cores principais; o vetor usa as " +
                           std::to_string(colors) + " mais presentes (ajuste em \"Ajustes avançados\").");
    if (analysis.paletteCoverage < 0.85)
      plan.notes.push_back("Esta imagem tem degradês ou texturas: no modo Logotipos eles viram áreas de cor chapada. Para "
                           "manter os tons, use Ilustração colorida.");
    if (analysis.blockSize > 1)
      plan.notes.push_back("Arte ampliada em blocos de " + std::to_string(analysis.blockSize) +
                           " px detectada: o contorno é refeito em curvas, sem a escada dos pixels.");
    plan.options.maxColors = colors;
    plan.contour = strokeContour(levelIndex, adv.smoothing.value_or(0));
    plan.contour.speck = std::max(1.0, speckle);
    plan.pipeline = Pipeline::flat;
    return plan;
  }

  double k = std::min(2.0, preset->side / L);
  // Below 800 px the scale is always exactly 2, since the preset side over L already exceeds 1.
  if (L < 800) k = std::max(k, 2.0);
  plan.scale = k;
  plan.workWidth = roundSize(W * k), plan.workHeight = roundSize(H * k);
  if (k < 1)
    plan.notes.push_back("Para vetorizar, a imagem é reduzida de " + std::to_string(analysis.width) + " × " +
                         std::to_string(analysis.height) + " para " + std::to_string(plan.workWidth) + " × " +
                         std::to_string(plan.workHeight) + " px (qualidade " + qualityLabel(settings.quality) +
                         "). A imagem original não muda.");
  if (kind == "photo")
    plan.notes.push_back("Fotografias ficam estilizadas: o vetor simplifica texturas e degradês e pode gerar muitas regiões.");
  plan.options.layering = adv.layering.value_or(Layering::stacked);
  // Speckle shrinks with a reduction but never grows: speckle 8 at k 0.533 gives round(4.27) = 4,
  // at least 1.
  plan.options.filterSpeckle = std::max(1, static_cast<int32_t>(std::floor(speckle * std::min(1.0, k) + 0.5)));
  plan.options.cornerThreshold = corners;
  plan.options.colorPrecision = preset->precision > 0 ? preset->precision : 6;
  plan.options.maxColors = colors;
  // A negative simplification becomes 0.
  plan.options.simplify = simplify > 0 ? simplify : 0;
  plan.pipeline = Pipeline::engine;
  return plan;
}

int32_t vectoriseSourceSide(const ImageAnalysis& analysis, const VectorisePlan& plan, int64_t nativeLong) {
  const int64_t have = std::max(analysis.width, analysis.height);
  const int64_t side = std::min<int64_t>(std::max(plan.workWidth, plan.workHeight), nativeLong);
  // Example: analysed long side 1000, working side 2000, original 1500 gives 1500; a painted
  // checkerboard always gives 0.
  return !analysis.fakeBackground && side > have ? static_cast<int32_t>(side) : 0;
}

}  // namespace kp
