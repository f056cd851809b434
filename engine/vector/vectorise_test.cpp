#include "engine/vector/vectorise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/error.h"
#include "engine/vector/vectorise_json.h"

namespace kp {
namespace {

ImageAnalysis analysisOf(int32_t w, int32_t h, ArtworkKind suggested = ArtworkKind::logo, int32_t paletteSize = 2) {
  ImageAnalysis a;
  a.width = w, a.height = h;
  a.suggested = suggested;
  a.paletteCoverage = 0.99, a.tightShare = 0.99;
  for (int32_t k = 0; k < paletteSize; ++k) a.palette.push_back({{k * 10, 0, 255 - k * 10}, 1.0 / paletteSize});
  return a;
}

TEST(VectorisePlan, WorkingSizesFollowThePipeline) {
  struct Case {
    int32_t side;
    bool mono;
    std::string kind;
    int32_t workSide;
    Pipeline pipeline;
  } cases[] = {
      {1000, true, "auto", 2400, Pipeline::mono},       {5000, true, "photo", 3200, Pipeline::mono},
      {2800, true, "auto", 2800, Pipeline::mono},       {700, false, "photo", 1400, Pipeline::engine},
      {2000, false, "illustration", 1600, Pipeline::engine}, {500, false, "logo", 2000, Pipeline::flat},
  };
  for (const Case& c : cases) {
    VectoriseSettings s;
    s.kind = c.kind;
    if (c.mono) s.mono = VectoriseMono{{0, 0, 0}, false};
    const VectorisePlan plan = buildVectorisePlan(analysisOf(c.side, c.side / 2), s);
    EXPECT_EQ(plan.workWidth, c.workSide) << c.side << " " << c.kind;
    EXPECT_EQ(plan.workHeight, (c.workSide + 1) / 2) << c.side << " " << c.kind;
    EXPECT_EQ(plan.pipeline, c.pipeline);
  }
}

TEST(VectorisePlan, LogoColoursAndNotes) {
  ImageAnalysis a = analysisOf(400, 400, ArtworkKind::logo, 20);
  a.blockSize = 4;
  VectoriseSettings s;
  s.quality = "fast";
  VectorisePlan plan = buildVectorisePlan(a, s);
  EXPECT_EQ(plan.options.maxColors, 16);
  ASSERT_EQ(plan.notes.size(), 2u);
  EXPECT_EQ(plan.notes[0], "A arte tem 20 cores principais; o vetor usa as 16 mais presentes (ajuste em \"Ajustes avançados\").");
  EXPECT_EQ(plan.notes[1], "Arte ampliada em blocos de 4 px detectada: o contorno é refeito em curvas, sem a escada dos pixels.");
  EXPECT_DOUBLE_EQ(plan.scale, 8.0 / 4);  // 100 blocks per side, enlarged 8 times at most
  s.quality = "detailed";
  plan = buildVectorisePlan(a, s);
  EXPECT_EQ(plan.options.maxColors, 24);
  EXPECT_EQ(plan.notes.size(), 1u);
  s.kind = "bitmap";
  EXPECT_THROW((void)buildVectorisePlan(a, s), UserError);
}

Raster filled(int32_t w, int32_t h, const std::function<std::array<uint8_t, 4>(int32_t, int32_t)>& paint) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto c = paint(x, y);
      std::copy(c.begin(), c.end(), r.pixel(x, y));
    }
  return r;
}

std::string failure(const Raster& img, const VectoriseSource& source, const VectorisePlan& plan) {
  try {
    const VectoriseJob job = prepareVectorise(img.view(), source, plan);
    (void)finishVectorise(traceVectorise(job), job, 0, 0);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

TEST(Vectorise, RefusesWhatItCannotTrace) {
  VectoriseSettings mono;
  mono.mono = VectoriseMono{{0, 0, 0}, false};
  const VectorisePlan monoPlan = buildVectorisePlan(analysisOf(40, 40), mono);
  const std::string onlyBackground = "Não encontrei arte para vetorizar em cor única: a imagem parece ser só fundo.";
  EXPECT_EQ(failure(Raster(40, 40), {}, monoPlan), onlyBackground);
  EXPECT_EQ(failure(filled(40, 40, [](int32_t, int32_t) { return std::array<uint8_t, 4>{200, 30, 30, 255}; }), {}, monoPlan),
            onlyBackground);
  const VectorisePlan flatPlan = buildVectorisePlan(analysisOf(40, 40), {});
  EXPECT_EQ(failure(Raster(40, 40), {}, flatPlan), "A imagem não tem cores opacas para vetorizar.");
}

TEST(Vectorise, MonoReadsAlphaWhenTheImageHasRealTransparency) {
  // A uniform white border, but 3% of the pixels transparent: coverage is the alpha, so the white
  // square and the dark disc become one shape.
  const Raster img = filled(100, 100, [](int32_t x, int32_t y) -> std::array<uint8_t, 4> {
    if (x >= 40 && x < 57 && y >= 40 && y < 58) return {0, 0, 0, 0};
    const double dx = x - 49.5, dy = y - 49.5;
    if (dx * dx + dy * dy < 30 * 30) return {20, 20, 20, 255};
    return {255, 255, 255, 255};
  });
  VectoriseSettings s;
  s.mono = VectoriseMono{{0, 0, 255}, false};
  const VectorisePlan plan = buildVectorisePlan(analysisOf(100, 100), s);
  const VectoriseJob job = prepareVectorise(img.view(), {}, plan);
  const NormalisedSvg out = finishVectorise(traceVectorise(job), job, 50, 50);
  EXPECT_EQ(out.stats.paths, 1);
  EXPECT_EQ(out.stats.colors, 1);
  EXPECT_NE(out.svg.find("fill=\"#0000ff\""), std::string::npos);
  EXPECT_NE(out.svg.find("width=\"50mm\""), std::string::npos);
}

TEST(Vectorise, FlatAndEngineGiveValidatedFilesWithThePaletteColours) {
  const Raster img = filled(120, 80, [](int32_t x, int32_t y) -> std::array<uint8_t, 4> {
    const double dx = x - 60, dy = y - 40;
    if (dx * dx + dy * dy < 25 * 25) return {220, 30, 40, 255};
    if (x > 10 && x < 110 && y > 10 && y < 70) return {250, 250, 250, 255};
    return {0, 0, 0, 0};
  });
  ImageAnalysis a = analysisOf(120, 80, ArtworkKind::logo, 0);
  a.palette = {{{250, 250, 250}, 0.6}, {{220, 30, 40}, 0.4}};
  for (const char* kind : {"logo", "illustration"}) {
    VectoriseSettings s;
    s.kind = kind;
    const VectorisePlan plan = buildVectorisePlan(a, s);
    const VectoriseJob job = prepareVectorise(img.view(), vectoriseSource(a), plan);
    const NormalisedSvg out = finishVectorise(traceVectorise(job), job, 0, 0);
    EXPECT_EQ(out.stats.colors, 2) << kind;
    EXPECT_EQ(out.stats.paths, 2) << kind;
    EXPECT_NE(out.svg.find("#dc1e28"), std::string::npos) << kind;
    EXPECT_EQ(out.stats.viewWidth, job.workWidth());
  }
}

TEST(Vectorise, RefusesAHugeSource) {
  const Raster wide(1, 1);
  RasterView huge = wide.view();
  huge.width = 10000, huge.height = 10000;  // never read: refused by its size
  EXPECT_THROW((void)prepareVectorise(huge, {}, {}), UserError);
}

}  // namespace
}  // namespace kp

namespace kp {
namespace {

TEST(VectoriseJson, PlansCrossAsTextAndDamagedNumbersAreClamped) {
  VectoriseSettings s = vectoriseSettingsFromJson(
      R"({"kind":"logo","quality":"fast","advanced":{"maxColors":0,"smoothing":-0.25,"speckle":99},"mono":{"color":"#FF8000","part":"fill"},"smooth":2})");
  EXPECT_FALSE(s.advanced.maxColors);
  EXPECT_FALSE(s.advanced.smoothing);
  EXPECT_EQ(s.advanced.speckle, 30);
  ASSERT_TRUE(s.mono);
  EXPECT_EQ(s.mono->color, (Rgb8{255, 128, 0}));
  EXPECT_TRUE(s.mono->fillOnly);
  EXPECT_EQ(s.smooth, 2);
  for (const VectoriseSettings& settings : {s, vectoriseSettingsFromJson(R"({"kind":"photo"})"), VectoriseSettings{}}) {
    const VectorisePlan plan = buildVectorisePlan(analysisOf(900, 600, ArtworkKind::logo, 3), settings);
    const std::string text = vectorisePlanToJson(plan);
    EXPECT_EQ(vectorisePlanToJson(vectorisePlanFromJson(text)), text);
  }
  const VectorisePlan damaged = vectorisePlanFromJson(
      R"({"pipeline":"engine","workWidth":1e12,"workHeight":-5,"mono":{"color":[0,0,0],"epsilon":null,"mergeTol":1e300,"minTurn":-1}})");
  EXPECT_EQ(damaged.pipeline, Pipeline::mono);
  EXPECT_EQ(damaged.workWidth, 8192);
  EXPECT_EQ(damaged.workHeight, 1);
  EXPECT_EQ(damaged.contour.epsilon, ContourParams{}.epsilon);
  EXPECT_EQ(damaged.contour.mergeTol, 20);
  EXPECT_EQ(damaged.contour.minTurn, 0);
  EXPECT_THROW((void)vectorisePlanFromJson("{"), UserError);
}

}  // namespace
}  // namespace kp
