/*
 * Tests the selective halftone from the difference signal up to the finished plan. They check the
 * signal against reference distances and the mask's three classes: removed at 1 or less,
 * transition, and solid at 250 or more. They also cover the signal cache and builds that reuse it,
 * the reach, detail protection and noise clean-up of the mask, and the ink lift. Last come the
 * plan built from the layers, with its print render, diagnostic, summary JSON and hybrid SVG. Most
 * cases paint flat patches or bands on black fabric with filled and put, then read single mask
 * cells at index y × width + x or compare whole builds.
 */
#include "engine/halftone/selective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/halftone/export.h"
#include "engine/halftone/paint.h"
#include "engine/halftone/plan.h"
#include "engine/halftone/svg.h"

namespace kp {
namespace {

// Every RGBA pixel gets the same colour and alpha; alpha 0 gives a transparent raster, whose
// signal the header defines as 0.
Raster filled(int32_t w, int32_t h, Rgb8 c, uint8_t alpha = 255) {
  Raster r(w, h);
  for (size_t i = 0; i < r.pixels.size(); i += 4)
    r.pixels[i] = c.r, r.pixels[i + 1] = c.g, r.pixels[i + 2] = c.b, r.pixels[i + 3] = alpha;
  return r;
}

// Always writes alpha 255, so drawing over a transparent corner also makes it visible again.
void put(Raster& r, int32_t x, int32_t y, Rgb8 c) {
  uint8_t* p = r.pixel(x, y);
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
}

// Black fabric, default levels, unlimited reach: the reference colours of the studio's guide.
SelectiveParams blackFabric(double widthCm, double heightCm) {
  HalftoneSettings s;
  s.widthCm = widthCm;
  s.followShirt = false;
  s.removeColor = {0, 0, 0};
  s.protection = ColorProtection::normal;
  // 20 mm is the top of fadeMm's range, which the settings header marks as unlimited reach.
  s.fadeMm = 20;
  return selectiveParams(s, heightCm);
}

// Reads the centre (20, 20) of a 40 × 40 px patch spanning 4 × 4 cm, away from the patch's border,
// so the colour, method and protection decide the value.
uint8_t maskOfPatch(Rgb8 c, RemovalMethod method, ProtectionStrength protection) {
  SelectiveParams p = blackFabric(4, 4);
  p.method = method;
  p.protection = protection;
  const Raster art = filled(40, 40, c);
  return buildSelectiveLayers(art.view(), p).mask[20 * 40 + 20];
}

TEST(SelectiveMask, ReferenceColoursOnBlackFabric) {
  enum Class { removed, transition, solid };
  struct Case {
    const char* name;
    Rgb8 colour;
    RemovalMethod method;
    ProtectionStrength protection;
    Class expected;
  };
  const Rgb8 royal = *parseHexColor("#1f4fd8"), navy = *parseHexColor("#16233f");
  const Case cases[] = {
      {"royal blue, protected", royal, RemovalMethod::chroma, ProtectionStrength::normal, solid},
      {"dark grey", {40, 40, 40}, RemovalMethod::chroma, ProtectionStrength::normal, transition},
      {"navy, normal", navy, RemovalMethod::chroma, ProtectionStrength::normal, transition},
      {"navy, strong", navy, RemovalMethod::chroma, ProtectionStrength::strong, solid},
      {"the fabric itself", {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal, removed},
      {"royal blue by lightness alone", royal, RemovalMethod::luma, ProtectionStrength::strong, transition},
  };
  for (const Case& c : cases) {
    const uint8_t m = maskOfPatch(c.colour, c.method, c.protection);
    // The same thresholds the header gives for SelectiveLayers::mask: 1 or less is removed, 250 or
    // more is solid.
    const Class got = m <= 1 ? removed : m >= 250 ? solid : transition;
    EXPECT_EQ(got, c.expected) << c.name << " mask " << int(m);
  }
}

TEST(SelectiveSignal, MatchesTheReferenceDistances) {
  const Raster art = filled(2, 1, *parseHexColor("#1f4fd8"));
  // Each raster is 2 × 1 px of one colour, so element 0 stands for the whole patch.
  EXPECT_NEAR(differenceSignal(art.view(), {0, 0, 0}, RemovalMethod::luma, ProtectionStrength::normal)[0], 0.65, 0.01);
  const Raster grey = filled(2, 1, {40, 40, 40});
  EXPECT_NEAR(differenceSignal(grey.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal)[0], 0.37, 0.01);
  const Raster navy = filled(2, 1, *parseHexColor("#16233f"));
  EXPECT_NEAR(differenceSignal(navy.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal)[0], 0.355, 0.01);
  // Strong protection raises the navy's signal from about 0.355 to 0.81, which is what moves it
  // from transition to solid in the mask test above.
  EXPECT_NEAR(differenceSignal(navy.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::strong)[0], 0.81, 0.01);
  const Raster clear = filled(2, 1, {200, 10, 10}, 0);
  // Alpha 0 on a saturated red still gives exactly 0: transparency wins over colour.
  EXPECT_EQ(differenceSignal(clear.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal)[0], 0.0f);
}

TEST(SelectiveSignal, TheCacheKeepsAtMostFourSignals) {
  const Raster art = filled(4, 4, {90, 30, 30});
  SignalCache cache;
  // The first key; the loop below adds four more that differ in removal colour, method and
  // protection.
  const std::vector<float>* first = &cachedDifferenceSignal(cache, art.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal);
  // The same key again returns the same stored vector, compared by address, not a recomputed copy.
  EXPECT_EQ(&cachedDifferenceSignal(cache, art.view(), {0, 0, 0}, RemovalMethod::chroma, ProtectionStrength::normal), first);
  for (uint8_t g = 1; g <= 4; ++g) (void)cachedDifferenceSignal(cache, art.view(), {g, g, g}, RemovalMethod::luma, ProtectionStrength::soft);
  EXPECT_EQ(cache.entries.size(), 1u);  // emptied when a fifth arrived
}

// A build that reuses the cache of earlier builds (signal, working buffers) gives exactly what a
// fresh build gives, also after the levels move and after the raster's pixels change.
TEST(SelectiveLayers, BuildsOnACacheMatchFreshBuilds) {
  // On the fabric's black, 6 × 3 cm: a soft ramp to orange above, a dark grey disc below and a
  // transparent corner.
  Raster art = filled(120, 60, {0, 0, 0});
  // Top half: red rises with x (0–119) and green at half of it. The disc below is drawn afterwards
  // and the transparent corner last, so the corner clears alpha in the ramp.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      if (y < 30) put(art, x, y, {uint8_t(x), uint8_t(x / 2), 10});
      if (std::hypot(x - 90, y - 45) < 12) put(art, x, y, {40, 40, 40});
      if (x < 10 && y < 10) art.pixel(x, y)[3] = 0;
    }
  // Same size, other pixels: a yellow block straddling both halves, so the cache's fingerprint of
  // the raster no longer matches.
  Raster edited = art;
  for (int32_t y = 20; y < 40; ++y)
    for (int32_t x = 30; x < 60; ++x) put(edited, x, y, {250, 240, 40});
  auto expectSame = [](const SelectiveLayers& a, const SelectiveLayers& b) {
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.stats, b.stats);
    EXPECT_EQ(a.histogram, b.histogram);
    EXPECT_EQ(a.solid, b.solid);
    EXPECT_EQ(a.support, b.support);
    EXPECT_EQ(a.dots, b.dots);
    EXPECT_EQ(a.isolatedRemoved, b.isolatedRemoved);
  };
  struct Case {
    const Raster* art;
    SelectiveMode mode;
    uint8_t black, white;
    double gamma;
  };
  // Neighbouring cases differ in levels, mode or raster, and the last goes back to the first. Each
  // cached build therefore follows a different one, and both switches of raster make the cache
  // start over.
  const Case cases[] = {
      {&art, SelectiveMode::selective, 12, 235, 1.0},
      {&art, SelectiveMode::selective, 30, 200, 1.6},
      {&art, SelectiveMode::remove, 30, 200, 1.6},
      {&art, SelectiveMode::selective, 30, 170, 1.6},  // the same removed pixels: the reach is kept
      {&art, SelectiveMode::selective, 0, 160, 0.7},
      {&edited, SelectiveMode::selective, 0, 160, 0.7},
      {&edited, SelectiveMode::selective, 12, 235, 1.0},
      {&art, SelectiveMode::selective, 12, 235, 1.0},
  };
  SignalCache cache;
  SelectiveLayers previous;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.art == &art ? "art " : "edited ") << int(c.black) << "-" << int(c.white));
    SelectiveParams p = blackFabric(6, 3);
    p.fadeMm = 15;
    p.mode = c.mode;
    p.levels.black = c.black, p.levels.white = c.white, p.levels.gamma = c.gamma;
    // Each cached build is compared field by field with a build given no cache at all.
    const SelectiveLayers cached = buildSelectiveLayers(c.art->view(), p, &cache);
    expectSame(cached, buildSelectiveLayers(c.art->view(), p));
    if (c.mode == SelectiveMode::selective) EXPECT_GT(cached.dots.count(), 0);
    // Ensures no case repeats its predecessor's inputs, which would let stale buffers pass
    // unnoticed.
    EXPECT_NE(cached.mask, previous.mask);  // every step changes the result
    previous = cached;
  }
  EXPECT_EQ(cache.entries.size(), 1u);  // the edit started the cache afresh

  // A build refused for its dot count leaves a cache the next build still uses soundly.
  const SelectiveParams p = blackFabric(6, 3);
  // maxDots 10 is far below what a 6 × 3 cm selective build makes, so the build throws after the
  // cache may already hold this raster's signal and buffers.
  EXPECT_THROW((void)buildSelectiveLayers(art.view(), p, &cache, DotLimits{.maxDots = 10}), UserError);
  expectSame(buildSelectiveLayers(art.view(), p, &cache), buildSelectiveLayers(art.view(), p));
}

TEST(SelectiveLayers, SolidKeepsTheExactColourAndTransitionBecomesDots) {
  // Left half royal blue, right half dark grey, on a 4 × 2 cm art.
  Raster art(80, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 80; ++x) put(art, x, y, x < 40 ? Rgb8{0x1f, 0x4f, 0xd8} : Rgb8{40, 40, 40});
  SelectiveParams p = blackFabric(4, 2);
  p.detail = EdgeProtection::off;
  const SelectiveLayers layers = buildSelectiveLayers(art.view(), p);
  // 80 px over 4 cm is 20 px a cm; the blue keeps its exact colour in the solid layer, neither
  // lifted nor screened.
  const uint8_t* blue = layers.solid.pixel(10, 10);
  EXPECT_EQ((std::array<uint8_t, 4>{blue[0], blue[1], blue[2], blue[3]}), (std::array<uint8_t, 4>{0x1f, 0x4f, 0xd8, 255}));
  // The grey has no solid ink but full support, because its mask lies above 1.
  EXPECT_EQ(layers.solid.pixel(60, 10)[3], 0);
  EXPECT_EQ(layers.support[60 + 10 * 80], 255);
  // 3200 = 80 × 40; each pixel lands in exactly one of the three classes.
  EXPECT_EQ(layers.stats.pixels, 3200);
  EXPECT_EQ(layers.stats.solid + layers.stats.transition + layers.stats.removed, 3200);
  ASSERT_GT(layers.dots.count(), 0);
  // 1.9 sits just short of 2, where the grey starts (40 px at 20 px a cm), so no dot lies over the
  // blue.
  for (int64_t i = 0; i < layers.dots.count(); ++i) EXPECT_GT(layers.dots.x[i], 1.9f);  // only over the grey
  EXPECT_EQ(layers.dots.coverage.size(), size_t(layers.dots.count()));
  int64_t histogram = 0;
  for (int64_t c : layers.histogram) histogram += c;
  EXPECT_EQ(histogram, 3200);

  // With transitionOnly off the blue is screened too, so the solid layer is fully transparent and
  // the dots outnumber the first build's.
  p.transitionOnly = false;  // everything screened by its tone, nothing solid
  const SelectiveLayers screened = buildSelectiveLayers(art.view(), p);
  EXPECT_TRUE(std::all_of(screened.solid.pixels.begin(), screened.solid.pixels.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_GT(screened.dots.count(), layers.dots.count());
}

TEST(SelectiveLayers, RemoveCutsHardWithoutDots) {
  Raster art = filled(60, 30, {0, 0, 0});
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 20; x < 60; ++x) put(art, x, y, x < 40 ? Rgb8{40, 40, 40} : Rgb8{240, 200, 40});
  SelectiveParams p = blackFabric(3, 1.5);
  p.mode = SelectiveMode::remove;
  p.lpi = 80;
  const SelectiveLayers layers = buildSelectiveLayers(art.view(), p);
  EXPECT_EQ(layers.dots.count(), 0);
  // Remove mode leaves a binary mask: no transition value survives, so the grey band falls wholly
  // to 0 or 255.
  EXPECT_TRUE(std::all_of(layers.mask.begin(), layers.mask.end(), [](uint8_t v) { return v == 0 || v == 255; }));
  // Indices 10 and 50 are row 0: x 10 on the fabric and x 50 on the yellow.
  EXPECT_EQ(layers.mask[10], 0);
  EXPECT_EQ(layers.mask[50], 255);
}

TEST(SelectiveMask, ReachLiftsTheArtFarFromTheFabric) {
  // 6.25 cm over 400 px: 64 px a cm, so a 6 mm reach is 38.4 px; the fabric is column 0.
  Raster art = filled(400, 3, {40, 40, 40});
  for (int32_t y = 0; y < 3; ++y) put(art, 0, y, {0, 0, 0});
  SelectiveParams p = blackFabric(6.25, 3 / 64.0);
  p.fadeMm = 6;
  p.detail = EdgeProtection::off;
  p.cleanup = DotCleanup::off;
  const std::vector<uint8_t> mask = buildSelectiveLayers(art.view(), p).mask;
  // The same grey on a patch with no fabric at all: the value the levels alone give it.
  const uint8_t levelsOnly = maskOfPatch({40, 40, 40}, RemovalMethod::chroma, ProtectionStrength::normal);
  // Row 1 is the middle of three rows; a pixel's distance from the fabric column equals its x.
  auto at = [&](int32_t x) { return mask[400 + x]; };
  // 35 % of 38.4 px is 13.4 px, so columns 5 and 13 keep the plain levels value, 26 is in the rise
  // and 39 is past 38.4.
  EXPECT_EQ(at(5), levelsOnly);   // within 35 % of the reach: the levels decide
  EXPECT_EQ(at(13), levelsOnly);
  EXPECT_GT(at(26), levelsOnly);  // rising
  EXPECT_LT(at(26), 255);
  EXPECT_EQ(at(39), 255);         // beyond the reach: solid
  EXPECT_EQ(at(300), 255);
}

TEST(SelectiveMask, DetailProtectionCutsThinLinesAndReadsTheUncutMask) {
  // A two-pixel grey line (central differences see no slope across a single pixel) and a soft
  // diagonal ramp on the fabric.
  Raster art = filled(48, 32, {0, 0, 0});
  for (int32_t y = 0; y < 32; ++y) put(art, 10, y, {60, 60, 60}), put(art, 11, y, {60, 60, 60});
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 20; x < 48; ++x) {
      // 80 px a cm here; the ramp climbs 3 a column and 2 a row from x 20, capped at 255.
      const uint8_t v = static_cast<uint8_t>(std::min(255, 3 * (x - 20) + 2 * y));
      put(art, x, y, {v, v, v});
    }
  SelectiveParams p = blackFabric(0.6, 0.4);
  p.cleanup = DotCleanup::off;
  // Detail protection as blackFabric leaves it: the line's pixel (10, 16) must come out cut to 0
  // or 255, and edges are counted.
  const SelectiveLayers cut = buildSelectiveLayers(art.view(), p);
  EXPECT_GT(cut.stats.edges, 0);
  EXPECT_TRUE(cut.mask[10 + 16 * 48] == 0 || cut.mask[10 + 16 * 48] == 255);
  p.detail = EdgeProtection::off;
  const SelectiveLayers soft = buildSelectiveLayers(art.view(), p);
  EXPECT_EQ(soft.stats.edges, 0);
  EXPECT_GT(soft.mask[10 + 16 * 48], 1);
  EXPECT_LT(soft.mask[10 + 16 * 48], 250);

  // Order-free: the mask of the mirrored art is the mirrored mask.
  p.detail = EdgeProtection::strong;
  Raster mirrored(48, 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 48; ++x) std::copy_n(art.pixel(47 - x, 31 - y), 4, mirrored.pixel(x, y));
  const std::vector<uint8_t> a = buildSelectiveLayers(art.view(), p).mask;
  const std::vector<uint8_t> b = buildSelectiveLayers(mirrored.view(), p).mask;
  for (int32_t i = 0; i < 48 * 32; ++i) ASSERT_EQ(a[i], b[48 * 32 - 1 - i]) << i;
}

TEST(SelectiveMask, NoiseCleanUpSparesIslandsTouchingInk) {
  Raster art = filled(60, 30, {0, 0, 0});
  put(art, 10, 10, {40, 40, 40});  // alone on the fabric
  put(art, 40, 10, {40, 40, 40});  // beside solid ink
  put(art, 41, 10, {240, 40, 40});
  SelectiveParams p = blackFabric(1.2, 0.6);
  p.detail = EdgeProtection::off;
  // Clean-up keeps blackFabric's setting; 50 px a cm. The lone grey pixel (10, 10) is dropped to
  // 0, while the one touching the red ink (41, 10) stays above 1.
  const SelectiveLayers layers = buildSelectiveLayers(art.view(), p);
  EXPECT_EQ(layers.mask[10 * 60 + 10], 0);
  EXPECT_GT(layers.mask[10 * 60 + 40], 1);
  EXPECT_EQ(layers.mask[10 * 60 + 41], 255);
}

TEST(InkLift, MovesLightnessAndKeepsTheHue) {
  const Rgb8 darkRed{90, 20, 30};
  const Oklab before = toOklab(darkRed);
  const Oklab lifted = toOklab(liftInk(darkRed, 0.5, 0.88, true));
  // Lift 0.5 moves lightness halfway to the 0.88 target.
  EXPECT_NEAR(lifted.L, before.L + (0.88 - before.L) * 0.5, 0.01);
  // Hue is compared as the OKLab angle atan2(b, a); 0.03 rad allows for rounding back to 8-bit
  // sRGB.
  EXPECT_NEAR(std::atan2(lifted.b, lifted.a), std::atan2(before.b, before.a), 0.03);
  // With lighten false the target pulls lightness down: the light orange moves toward 0.3.
  const Oklab darker = toOklab(liftInk({250, 200, 120}, 0.5, 0.3, false));
  EXPECT_LT(darker.L, toOklab({250, 200, 120}).L);
  EXPECT_EQ(liftInk({250, 250, 250}, 0.5, 0.88, true), (Rgb8{250, 250, 250}));  // already past the target
  EXPECT_EQ(liftInk(darkRed, 0, 0.88, true), darkRed);
  const Rgb8 vivid = liftInk({0, 0, 255}, 1, 0.88, true);  // out of gamut: chroma pulled back
  EXPECT_NEAR(toOklab(vivid).L, 0.88, 0.02);
}

// Goes through the full settings path rather than SelectiveParams. processing keeps its default,
// selective, and the callers assert that buildHalftonePlan chose that plan kind.
HalftonePlan selectivePlanOf(const Raster& art, double widthCm, double heightCm) {
  HalftoneSettings s;
  s.widthCm = widthCm;
  s.followShirt = false;
  s.removeColor = {0, 0, 0};
  s.protection = ColorProtection::normal;
  s.fadeMm = 20;
  s.edgeProtection = EdgeProtection::off;
  return buildHalftonePlan(buildHalftoneSource(art.view(), {}), s, heightCm);
}

// Fabric on the left third, grey transition in the middle, yellow ink on the right.
Raster threeBands() {
  // 90 × 30 px over 9 × 3 cm: 10 px a cm, each band 30 px wide.
  Raster art = filled(90, 30, {0, 0, 0});
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 30; x < 90; ++x) put(art, x, y, x < 60 ? Rgb8{40, 40, 40} : Rgb8{240, 200, 40});
  return art;
}

TEST(SelectivePlan, PaintsNoInkOutsideTheSupport) {
  const HalftonePlan plan = selectivePlanOf(threeBands(), 9, 3);
  ASSERT_EQ(plan.kind, PlanKind::selective);
  ASSERT_GT(plan.dotCount, 0);
  // Rendered at 60 per inch, matching the paint scale of 60 / 2.54 px a cm below, so each band
  // spans about a third of the print's width.
  const Raster print = renderForPrint(plan, exportSize(9, 3, 60));
  const int32_t w = print.width;
  int64_t inkOnFabric = 0, inkInTransition = 0;
  for (int32_t y = 0; y < print.height; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t a = print.pixel(x, y)[3];
      // A pixel of margin at each boundary keeps columns straddling a band edge out of both sums;
      // the fabric sums alpha, the transition counts inked pixels.
      if (x < w / 3 - 1) inkOnFabric += a;
      else if (x > w / 3 + 1 && x < 2 * w / 3 - 1) inkInTransition += a > 0;
    }
  EXPECT_EQ(inkOnFabric, 0);
  EXPECT_GT(inkInTransition, 0);
  const uint8_t* yellow = print.pixel(w - 10, 10);
  EXPECT_EQ((std::array<uint8_t, 4>{yellow[0], yellow[1], yellow[2], yellow[3]}), (std::array<uint8_t, 4>{240, 200, 40, 255}));
  // Painting band by band or whole gives the same pixels.
  Raster whole(print.width, print.height);
  // A single paintPlan call over the whole canvas, with a row stride of width × 4 bytes, is
  // compared with renderForPrint's result.
  paintPlan(plan, {.scale = 60 / 2.54, .width = whole.width, .height = whole.height, .cull = std::nullopt, .exact = true, .wholePixelArt = true},
            {whole.pixels.data(), whole.width, whole.height, int64_t{whole.width} * 4, 0});
  EXPECT_EQ(whole, print);

  const std::optional<Raster> diagnostic = planDiagnostic(plan);
  ASSERT_TRUE(diagnostic);
  // The diagnostic is at art resolution: x 5, 45 and 85 fall in the fabric, grey and yellow bands.
  EXPECT_EQ(diagnostic->pixel(5, 5)[0], 229);   // removed
  EXPECT_EQ(diagnostic->pixel(45, 5)[0], 250);  // transition
  EXPECT_EQ(diagnostic->pixel(85, 5)[0], 34);   // solid

  // The summary carries the 64 counts of the difference signal, one per art pixel.
  ASSERT_EQ(plan.histogram.size(), 64u);
  std::string counts;
  // Builds "[c0,c1,…" so that, closed with "]}", it must be the summary's final field.
  for (int64_t c : plan.histogram) counts += (counts.empty() ? "[" : ",") + std::to_string(c);
  EXPECT_NE(planSummaryJson(plan).find(",\"histogram\":" + counts + "]}"), std::string::npos);
  // 2700 = 90 × 30: no pixel is transparent here, so every pixel is counted.
  EXPECT_EQ(std::accumulate(plan.histogram.begin(), plan.histogram.end(), int64_t{0}), int64_t{90} * 30);
}

TEST(SelectivePlan, HybridSvgEmbedsTheLayersAndGroupsTheDots) {
  const HalftonePlan plan = selectivePlanOf(threeBands(), 9, 3);
  const SvgResult svg = planToSvg(plan);
  EXPECT_TRUE(svg.hybrid);
  // viewBox 900 × 300 for 9 × 3 cm: 100 user units a cm.
  EXPECT_EQ(svg.svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"9cm\" height=\"3cm\" viewBox=\"0 0 900 300\"><title>Halftone Brava Serigrafia — retícula seletiva</title><desc>SVG híbrido:", 0), 0u);
  EXPECT_NE(svg.svg.find("<defs><mask id=\"suporte\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"900\" height=\"300\"><image"), std::string::npos);
  // The dot paths sit in a group masked by the embedded support image.
  EXPECT_NE(svg.svg.find("<g mask=\"url(#suporte)\"><path fill=\"#"), std::string::npos);
  // The document ends by closing that group, so the dots are drawn last, over the solid layer.
  EXPECT_EQ(svg.svg.substr(svg.svg.size() - 10), "</g></svg>");
  EXPECT_EQ(svg.note.rfind("SVG HÍBRIDO: ", 0), 0u);
  // The note gives the embedded PNG the art's own size, 90 × 30 px.
  EXPECT_NE(svg.note.find(" pontos vetoriais + camada sólida em PNG embutido (90 × 30 px). As áreas sólidas NÃO são vetoriais."), std::string::npos);
}

}  // namespace
}  // namespace kp
