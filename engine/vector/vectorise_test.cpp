/*
 * Checks the vectoriser from its plan to its SVG output. Plans are built from synthetic analyses
 * and compared against expected working sizes, pipelines, colour caps, notes and the side at which
 * the original is read again. Painted rasters go through prepareVectorise, then traceVectorise on
 * the resulting job, then finishVectorise with that same job, and the tests look at path and
 * colour counts, fills and refusal messages. The smoothing is checked pixel by pixel against its
 * window formula written out plainly, and settings and plans are checked for JSON round trips and
 * for clamping of damaged values.
 */
#include "engine/vector/vectorise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/error.h"
#include "engine/vector/vectorise_json.h"
#include "engine/vector/vectorise_prepare.h"

namespace kp {
namespace {

// Builds an analysis with coverage and tight share near 1 and paletteSize colours, each with share
// 1/paletteSize; colour k is (10k, 0, 255 − 10k). For example, size 2 gives (0,0,255) and
// (10,0,245) at 0.5 each, and size 0 leaves the palette empty for the caller to fill.
ImageAnalysis analysisOf(int32_t w, int32_t h, ArtworkKind suggested = ArtworkKind::logo, int32_t paletteSize = 2) {
  ImageAnalysis a;
  a.width = w, a.height = h;
  a.suggested = suggested;
  a.paletteCoverage = 0.99, a.tightShare = 0.99;
  for (int32_t k = 0; k < paletteSize; ++k) a.palette.push_back({{k * 10, 0, 255 - k * 10}, 1.0 / paletteSize});
  return a;
}

// Every image is side × side/2, so the expected working height is half the working width rounded
// up: 2400 gives 1200 and 1600 gives 800. In this table, setting mono selects the mono pipeline
// whatever the kind, and the logo kind without mono gives the flat pipeline.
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

// A 20-colour palette with blocks of 4 px: "fast" caps the vector at 16 colours and adds a colour
// note plus a block note, while "detailed" allows 24 and leaves a single note. The kind "bitmap"
// is refused with a UserError.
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

// Calls paint for each pixel, row by row, and copies the four returned bytes into the raster.
Raster filled(int32_t w, int32_t h, const std::function<std::array<uint8_t, 4>(int32_t, int32_t)>& paint) {
  Raster r(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto c = paint(x, y);
      std::copy(c.begin(), c.end(), r.pixel(x, y));
    }
  return r;
}

// Runs the whole path and returns the UserError text, or an empty string when tracing succeeds;
// any other exception type passes out of the helper.
std::string failure(const Raster& img, const VectoriseSource& source, const VectorisePlan& plan) {
  try {
    const VectoriseJob job = prepareVectorise(img.view(), source, plan);
    (void)finishVectorise(traceVectorise(job), job, 0, 0);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// A raster as constructed and a uniform opaque red one both give the mono plan's "only background"
// message; the flat plan refuses the constructed raster for having no opaque colours.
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
    // This 17 × 18 hole holds 306 of the 10,000 pixels, about 3%.
    if (x >= 40 && x < 57 && y >= 40 && y < 58) return {0, 0, 0, 0};
    const double dx = x - 49.5, dy = y - 49.5;
    if (dx * dx + dy * dy < 30 * 30) return {20, 20, 20, 255};
    return {255, 255, 255, 255};
  });
  VectoriseSettings s;
  // The mono colour is blue, so the single merged shape must be filled with #0000ff.
  s.mono = VectoriseMono{{0, 0, 255}, false};
  const VectorisePlan plan = buildVectorisePlan(analysisOf(100, 100), s);
  const VectoriseJob job = prepareVectorise(img.view(), {}, plan);
  // The 50, 50 passed here come out as width="50mm" in the SVG, as the last check expects.
  const NormalisedSvg out = finishVectorise(traceVectorise(job), job, 50, 50);
  EXPECT_EQ(out.stats.paths, 1);
  EXPECT_EQ(out.stats.colors, 1);
  EXPECT_NE(out.svg.find("fill=\"#0000ff\""), std::string::npos);
  EXPECT_NE(out.svg.find("width=\"50mm\""), std::string::npos);
}

// A red disc inside a white rectangle on a transparent ground. Both the logo kind (flat) and the
// illustration kind (engine) must give two colours and two paths. The red (220, 30, 40) must
// appear as #dc1e28, and the view width must equal the job's working width.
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

// vectoriseSourceSide gives the long side at which the original is read again, or 0 when the
// analysed 2048 × 1536 image is used as it is.
TEST(VectorisePlan, TheOriginalIsReadAgainOnlyForAPlanAboveTheAnalysedImage) {
  struct Case {
    int64_t nativeLong;
    bool mono, checkerboard;
    int32_t side;
  } cases[] = {
      {4000, true, false, 2400},  // mono works at 2400 px: read at that size
      {2200, true, false, 2200},  // never more than the original's own pixels
      {2048, true, false, 0},     // the analysed image is the original
      {4000, false, false, 0},    // the engine plan works below 2048 px
      {4000, true, true, 0},      // a painted checkerboard is removed at the analysed size
  };
  for (const Case& c : cases) {
    ImageAnalysis a = analysisOf(2048, 1536);
    if (c.checkerboard) a.fakeBackground = FakeBackground{255, 204, 8};
    VectoriseSettings s;
    s.kind = "illustration";
    if (c.mono) s.mono = VectoriseMono{{0, 0, 0}, false};
    EXPECT_EQ(vectoriseSourceSide(a, buildVectorisePlan(a, s), c.nativeLong), c.side) << c.nativeLong << " " << c.mono;
  }
}

TEST(Vectorise, LengthsStayInPixelsOfTheAnalysedImageWhenTheOriginalIsReadLarger) {
  // A disc and a 3 px speck (under the 4 px speckle size), and the same art read at twice the size:
  // traced with the plan of the smaller image, both drop the speck and give the same working size.
  auto art = [](int32_t k) {
    return filled(100 * k, 100 * k, [k](int32_t x, int32_t y) -> std::array<uint8_t, 4> {
      // Coordinates are divided by k, so k = 2 draws the same art at twice the size and the 3 px
      // speck becomes 6 × 6.
      const double dx = x / double(k) - 60, dy = y / double(k) - 60;
      if (dx * dx + dy * dy < 30 * 30) return {0, 0, 0, 255};
      if (x / k >= 10 && x / k < 13 && y / k >= 10 && y / k < 13) return {0, 0, 0, 255};
      return {255, 255, 255, 255};
    });
  };
  const ImageAnalysis a = analysisOf(100, 100);
  VectoriseSettings s;
  s.mono = VectoriseMono{{0, 0, 0}, false};
  s.smooth = 0;
  const VectorisePlan plan = buildVectorisePlan(a, s);
  for (int32_t k : {1, 2}) {
    const Raster img = art(k);
    // Both sizes go through the plan built for the 100 px analysis, and both must keep the plan's
    // working width and drop the speck.
    const VectoriseJob job = prepareVectorise(img.view(), vectoriseSource(a), plan);
    const NormalisedSvg out = finishVectorise(traceVectorise(job), job, 0, 0);
    EXPECT_EQ(out.stats.paths, 1) << k;
    EXPECT_EQ(job.workWidth(), plan.workWidth) << k;
  }
}

TEST(VectorisePrepare, SmoothingFollowsTheWindowFormulaEverywhere) {
  // Flat areas (left as they are without summing), a noisy band, a transparent hole and the image's
  // edges: every pixel equals the weighted mean of its window written out plainly.
  const Raster img = filled(40, 30, [](int32_t x, int32_t y) -> std::array<uint8_t, 4> {
    if (x >= 14 && x < 18 && y >= 10 && y < 14) return {0, 0, 0, 0};
    // The noisy band's red runs from 100 to 159 and its blue is 5y, so neighbouring pixels differ
    // in colour.
    if (y >= 20) return {static_cast<uint8_t>((x * 37 + y * 91) % 60 + 100), 80, static_cast<uint8_t>(y * 5), 255};
    // The right part's alpha of 200 is at least 128, so it takes part. Its distance to the left
    // colour is (10, 10, 5), giving d2 = 225.
    return x < 25 ? std::array<uint8_t, 4>{200, 40, 40, 255} : std::array<uint8_t, 4>{190, 50, 45, 200};
  });
  for (int32_t radius : {2, 3, 5}) {
    // spatialSigma is 1.333 for radius 2, 2 for radius 3 and 3.333 for radius 5.
    const double sigma = 16, spatialSigma = std::max(1.0, radius / 1.5);
    const Raster out = smoothPreservingEdges(img, radius, sigma);
    for (int32_t y = 0; y < img.height; ++y)
      for (int32_t x = 0; x < img.width; ++x) {
        const uint8_t* c = img.pixel(x, y);
        std::array<uint8_t, 4> want{c[0], c[1], c[2], c[3]};
        // Pixels with alpha below 128 are expected back unchanged, with want left as the input.
        if (c[3] >= 128) {
          double sum[3] = {0, 0, 0}, total = 0;
          for (int32_t ny = y - radius; ny <= y + radius; ++ny)
            for (int32_t nx = x - radius; nx <= x + radius; ++nx) {
              // The window is clipped at the borders and skips neighbours with alpha below 128.
              // The centre always passes with weight exp(0)·exp(0) = 1, so total never reaches 0.
              if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height || img.pixel(nx, ny)[3] < 128) continue;
              const uint8_t* p = img.pixel(nx, ny);
              // d2 / 8 is integer division capped at 1023. For d2 = 225 that gives 28, and with
              // sigma 16 the range weight is exp(−224/512).
              const int32_t d2 = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
              const double wgt = std::exp(-((nx - x) * (nx - x) + (ny - y) * (ny - y)) / (2 * spatialSigma * spatialSigma)) *
                                 std::exp(-8.0 * std::min(1023, d2 / 8) / (2 * sigma * sigma));
              for (int k = 0; k < 3; ++k) sum[k] += p[k] * wgt;
              total += wgt;
            }
          for (int k = 0; k < 3; ++k) want[static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(sum[k] / total));
        }
        const uint8_t* got = out.pixel(x, y);
        for (int k = 0; k < 4; ++k)
          ASSERT_NEAR(got[k], want[static_cast<size_t>(k)], k < 3 ? 1 : 0) << "radius " << radius << " at " << x << "," << y;
      }
  }
}

// The view claims 10000 × 10000 (10⁸ pixels) over a one-pixel raster.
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

// Zero and negative advanced values come back unset, speckle 99 is clamped to 30, the hex colour
// is parsed, and "fill" sets fillOnly. For three settings, a plan must survive text → plan → text
// unchanged.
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
