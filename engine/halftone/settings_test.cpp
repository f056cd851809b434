/*
 * Checks the settings record against its JSON form and the functions that derive values from it.
 * Parsing repairs bad values field by field: some revert to the default, some are clamped or
 * rounded. A syntax error throws instead. Serialising writes a fixed field order that parses back
 * to the same record. The resolve functions pick the removal colour, protection strength and
 * big-dot side. Plan keys change only with the fields the mode reads, and presets overwrite only
 * the fields they name.
 */
#include "engine/halftone/settings.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/halftone/presets.h"
#include "engine/halftone/resolve.h"

namespace kp {
namespace {

// Each case pairs the input JSON with the record expected after repair. Out-of-range widths (0,
// 1000.5) fall back to the default, while 640 is kept. The string "35" for lpi is ignored, but
// numeric lpi is clamped: 0 becomes 10 and 1e9 becomes 80. levelBlack 40.5 becomes 41. Unknown
// names, a malformed colour, null and unknown keys are dropped. A levelWhite of 120 below a
// levelBlack of 200 is raised to 201, and a top-level array gives the defaults.
TEST(HalftoneSettings, RepairsEachFieldLikeTheInterface) {
  struct Case {
    const char* json;
    HalftoneSettings expected;
  };
  // Builds a default record and applies one lambda to it, so each expected value states only what
  // differs from the defaults.
  auto with = [](auto f) {
    HalftoneSettings s;
    f(s);
    return s;
  };
  const Case cases[] = {
      {R"({"widthCm":0})", {}},
      {R"({"widthCm":1000.5})", {}},
      {R"({"widthCm":640})", with([](auto& s) { s.widthCm = 640; })},
      {R"({"lpi":"35"})", {}},
      {R"({"lpi":0})", with([](auto& s) { s.lpi = 10; })},
      {R"({"lpi":1e9})", with([](auto& s) { s.lpi = 80; })},
      {R"({"levelBlack":40.5})", with([](auto& s) { s.levelBlack = 41; })},
      {R"({"shape":"star","processing":"sepia","dpi":2400})", {}},
      {R"({"inkColor":"FF00AA"})", with([](auto& s) { s.inkColor = {255, 0, 170}; })},
      {R"({"inkColor":"#fff\" onload=\"x"})", {}},
      {R"({"removeBg":null,"unknown":[1,{"a":2}]})", {}},
      {R"({"levelBlack":200,"levelWhite":120})", with([](auto& s) { s.levelBlack = 200, s.levelWhite = 201; })},
      {R"([1,2])", {}},
      {R"({"processing":"mono","shape":"line","dpi":600,"protection":"strong","cleanup":"off"})",
       with([](auto& s) {
         s.processing = Processing::mono, s.shape = DotShape::line, s.dpi = 600;
         s.protection = ColorProtection::strong, s.cleanup = DotCleanup::off;
       })},
  };
  // Streaming the JSON into the failure message names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(parseHalftoneSettings(c.json), c.expected) << c.json;
  // Truncated JSON is a syntax error, so it throws UserError instead of being repaired like a bad
  // value.
  EXPECT_THROW((void)parseHalftoneSettings("{\"lpi\":"), UserError);
}

TEST(HalftoneSettings, RoundTripsThroughJson) {
  HalftoneSettings s;
  s.processing = Processing::color, s.inkColor = {1, 2, 3}, s.angleDeg = 22.5, s.removeBg = true;
  s.bigDotsMode = BigDotsMode::light, s.levelGamma = 0.7;
  // Non-default values, including the fractional angle 22.5 and gamma 0.7, must survive
  // serialising and parsing unchanged.
  EXPECT_EQ(parseHalftoneSettings(halftoneSettingsToJson(s)), s);
  EXPECT_EQ(parseHalftoneSettings(halftoneSettingsToJson(HalftoneSettings{})), HalftoneSettings{});
}

TEST(HalftoneSettings, WritesEveryFieldOnceInTheStoredOrder) {
  const std::string json = halftoneSettingsToJson(HalftoneSettings{});
  // The start, two inner runs and the end of the default output pin the stored field order and the
  // number formats (25, 1.2, 0.15).
  EXPECT_TRUE(json.starts_with(R"({"widthCm":25,"processing":"selective","inkColor":"#ffffff",)")) << json;
  EXPECT_NE(json.find(R"("dpi":300,"shirtColor":"#151517")"), std::string::npos);
  EXPECT_NE(json.find(R"("levelBlack":30,"levelGamma":1.2,"levelWhite":195)"), std::string::npos);
  EXPECT_TRUE(json.ends_with(R"("inkLift":0.15,"cleanup":"normal"})")) << json;
  const JsonValue parsed = parseJson(json, "bad");
  // The output holds exactly 32 top-level members.
  EXPECT_EQ(parsed.members.size(), 32u);
}

TEST(HalftoneResolve, ResolvesTheAutomaticChoices) {
  HalftoneSettings s;
  // The default shirt gives a black removal colour, a near-white shirt gives pure white, and any
  // other shirt is used as it is.
  EXPECT_EQ(removalColor(s), (Rgb8{0, 0, 0}));  // "Preta" stands for black fabric
  s.shirtColor = {0xf3, 0xf3, 0xf1};
  EXPECT_EQ(removalColor(s), (Rgb8{255, 255, 255}));
  s.shirtColor = {0xc9, 0x20, 0x2b};
  EXPECT_EQ(removalColor(s), s.shirtColor);
  s.followShirt = false;
  // With followShirt off, removeColor is used whatever the shirt.
  EXPECT_EQ(removalColor(s), s.removeColor);

  // Under automatic protection, black and white resolve to normal, while a saturated blue and a
  // mid grey resolve to strong. An explicit choice such as soft is kept as it is.
  EXPECT_EQ(resolveProtection(ColorProtection::automatic, {0, 0, 0}), ProtectionStrength::normal);
  EXPECT_EQ(resolveProtection(ColorProtection::automatic, {255, 255, 255}), ProtectionStrength::normal);
  EXPECT_EQ(resolveProtection(ColorProtection::automatic, {0x1f, 0x4f, 0xd8}), ProtectionStrength::strong);
  EXPECT_EQ(resolveProtection(ColorProtection::automatic, {0x77, 0x77, 0x77}), ProtectionStrength::strong);  // mid grey
  EXPECT_EQ(resolveProtection(ColorProtection::soft, {0x1f, 0x4f, 0xd8}), ProtectionStrength::soft);

  HalftoneSettings mono;
  mono.processing = Processing::mono;  // white ink on the black shirt: big dots where the image is light
  EXPECT_EQ(resolveBigDots(mono), BigDots::light);
  mono.inkColor = {0, 0, 0};
  // Switching the mono ink to black moves the big dots to the dark side of the image.
  EXPECT_EQ(resolveBigDots(mono), BigDots::dark);
  HalftoneSettings color;
  color.processing = Processing::color;  // ink luminance 0.45 against the black shirt
  EXPECT_EQ(resolveBigDots(color), BigDots::light);
  color.shirtColor = {0xf3, 0xf3, 0xf1};
  // In colour mode the side follows the shirt: the default shirt gives light, a near-white shirt
  // gives dark.
  EXPECT_EQ(resolveBigDots(color), BigDots::dark);
}

TEST(HalftoneResolve, DerivesTheModeRecords) {
  HalftoneSettings s;
  s.maxCoverage = 80, s.dotGain = 12, s.fadeMm = 20, s.levelBlack = 100, s.levelWhite = 50;
  // Selective parameters drop the fade (nullopt) and raise the white level to 101, one above
  // black. They turn maxCoverage 80 into 0.8 and keep no dot gain, while the dot-screen record
  // turns dotGain 12 into 0.12. Black-only coverage is 0.65 × 0.8 = 0.52.
  const SelectiveParams sel = selectiveParams(s, 30);
  EXPECT_FALSE(sel.fadeMm.has_value());
  EXPECT_EQ(sel.levels.white, 101);
  EXPECT_DOUBLE_EQ(sel.maxCoverage, 0.8);
  EXPECT_EQ(sel.toneScreen.dotGain, 0);
  EXPECT_EQ(sel.toneScreen.bigDots, BigDots::light);  // black removal colour
  EXPECT_DOUBLE_EQ(blackOnlyParams(s, 30).maxCoverage, 0.65 * 0.8);
  EXPECT_DOUBLE_EQ(dotScreenParams(s, 30).dotGain, 0.12);
  EXPECT_DOUBLE_EQ(selectiveTone(sel, {255, 255, 255}), 1);  // light pixel, big dots in the light
  s.processing = Processing::color;
  // Colour processing leaves the dot-screen record without a single ink colour.
  EXPECT_FALSE(dotScreenParams(s, 30).inkColor.has_value());
}

TEST(HalftoneResolve, PlanKeyChangesOnlyWithWhatTheModeUses) {
  HalftoneSettings mono;
  mono.processing = Processing::mono;
  const std::string key = planKey(mono, 30);
  HalftoneSettings s = mono;
  // These four fields are changed together and the key must stay the same, then contrast and the
  // second argument must each change it.
  s.levelBlack = 90, s.fadeMm = 12, s.dpi = 600, s.removeBg = true;  // unused by "mono"
  EXPECT_EQ(planKey(s, 30), key);
  s.contrast = 0.3;
  EXPECT_NE(planKey(s, 30), key);
  EXPECT_NE(planKey(mono, 31), key);

  HalftoneSettings sel;
  const std::string selKey = planKey(sel, 30);
  HalftoneSettings t = sel;
  t.contrast = 0.5, t.saturation = 2, t.inkColor = {1, 2, 3};  // tone unused while transitionOnly is on
  EXPECT_EQ(planKey(t, 30), selKey);
  t.transitionOnly = false;
  EXPECT_NE(planKey(t, 30), selKey);
  t = sel;
  t.fadeMm = 20;
  // A fade of 20 is written as null in the selective key, matching the missing fade in the
  // selective record above.
  EXPECT_NE(planKey(t, 30).find("\"fade\":null"), std::string::npos);
}

TEST(HalftonePresets, MergeTheirValuesAndKeepTheRest) {
  HalftoneSettings s;
  s.widthCm = 31, s.saturation = 1.7, s.levelBlack = 220, s.levelWhite = 230;
  // The "branca" preset sets the shirt, levels and protection but keeps widthCm and saturation.
  // "mono" sets processing and leaves levelBlack at 220. "dtf-seletivo" on defaults changes
  // nothing, and an unknown id gives nullopt.
  const HalftoneSettings branca = *applyHalftonePreset(s, "branca");
  EXPECT_EQ(branca.shirtColor, (Rgb8{0xf3, 0xf3, 0xf1}));
  EXPECT_EQ(branca.levelBlack, 40);
  EXPECT_EQ(branca.levelWhite, 200);
  EXPECT_EQ(branca.protection, ColorProtection::normal);
  EXPECT_EQ(branca.widthCm, 31);
  EXPECT_EQ(branca.saturation, 1.7);
  const HalftoneSettings mono = *applyHalftonePreset(s, "mono");
  EXPECT_EQ(mono.processing, Processing::mono);
  EXPECT_EQ(mono.levelBlack, 220);  // not named by "mono"
  EXPECT_EQ(*applyHalftonePreset(HalftoneSettings{}, "dtf-seletivo"), HalftoneSettings{});
  EXPECT_FALSE(applyHalftonePreset(s, "nenhum").has_value());
  EXPECT_EQ(halftonePresetIds().size(), 8u);
}

}  // namespace
}  // namespace kp
