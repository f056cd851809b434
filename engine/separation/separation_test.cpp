/*
 * Exercises the separation engine on small synthetic rasters. It covers process-ink conversion,
 * colour naming, palette analysis, separate() with trap, choke, white base and region edits, the
 * document operations and the JSON reader. The separation tests build a document with
 * createSeparation, then call separate with a millimetres-per-pixel scale as the third argument.
 * They then check single mask bytes, counts or exact messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/separation/color_namer.h"
#include "engine/separation/ink_rules.h"
#include "engine/separation/palette_analysis.h"
#include "engine/separation/region_edits.h"
#include "engine/separation/region_split.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_json.h"
#include "engine/separation/separation_ops.h"
#include "engine/separation/test_art.h"

namespace kp {
namespace {

TEST(ProcessInks, GcrAndInkLimit) {
  // With GCR 1 and an ink limit of 3, pure black must print as K alone.
  const ProcessInks black = processInks(0, 0, 0, {1, 3});
  EXPECT_DOUBLE_EQ(black.k, 1);
  EXPECT_DOUBLE_EQ(black.c + black.m + black.y, 0);
  // The limit acts where GCR leaves much C, M and Y: no colour ever exceeds it.
  for (const CmykSettings s : {CmykSettings{0.5, 3}, CmykSettings{0.5, 2.5}, CmykSettings{0, 2.5}, CmykSettings{1, 1}})
    for (int r = 0; r < 256; r += 17)
      for (int g = 0; g < 256; g += 17)
        for (int b = 0; b < 256; b += 17) {
          const ProcessInks p = processInks(r, g, b, s);
          EXPECT_LE(p.c + p.m + p.y + p.k, s.inkLimit + 1e-9) << r << "," << g << "," << b;
        }
  // This dark brown is expected to reach exactly the 2.5 limit, not stop below it.
  const ProcessInks brown = processInks(60, 30, 10, {0.5, 2.5});
  EXPECT_NEAR(brown.c + brown.m + brown.y + brown.k, 2.5, 1e-9);
}

TEST(ColorNamer, Table) {
  // Each case pairs a colour with the name colorName must return; a failure prints the colour as
  // hex.
  const std::pair<Rgb8, const char*> cases[] = {
      {{0, 0, 0}, "Preto"},          {{255, 255, 255}, "Branco"},   {{80, 80, 80}, "Cinza escuro"},
      {{220, 20, 30}, "Vermelho"},   {{255, 180, 200}, "Rosa"},     {{255, 140, 0}, "Laranja"},
      {{255, 230, 0}, "Amarelo"},    {{0, 160, 60}, "Verde"},       {{0, 60, 20}, "Verde escuro"},
      {{30, 60, 200}, "Azul"},       {{0, 70, 90}, "Azul-petróleo"}, {{140, 30, 160}, "Roxo"},
  };
  for (const auto& [c, name] : cases) EXPECT_EQ(colorName(c), name) << toHex(c);
}

TEST(PaletteAnalysis, FlatLogoWithSmoothEdges) {
  const Raster logo = testLogo(240, 160);
  // With a count of 0, the test reads the automatic suggestion. The logo's three flat colours must
  // give three clusters even though smoothed edges add in-between pixels.
  const auto r = analysePalette(logo.view(), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->automatic.clusters.size(), 3u);
  EXPECT_EQ(r->automatic.suggested, 3);
  EXPECT_GE(r->automatic.edgePercent, 1);
  EXPECT_NE(r->automatic.explanation.find("% dos pixels são bordas suavizadas/ruído"), std::string::npos);
  EXPECT_FALSE(r->automatic.gradient);
}

TEST(PaletteAnalysis, GradientOneColourAndEmpty) {
  // Red rises and green falls along x while blue steps by 7, so the image is a continuous blend of
  // many colours.
  Raster ramp(256, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = ramp.pixel(x, y);
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(255 - x), p[2] = static_cast<uint8_t>((x * 7) & 255), p[3] = 255;
    }
  EXPECT_TRUE(analysePaletteAuto(ramp.view()).gradient);
  // A single opaque colour suggests 2, and a fully transparent image gives no result at all.
  EXPECT_EQ(analysePaletteAuto(solid(50, 50, {200, 10, 10, 255}).view()).suggested, 2);
  EXPECT_FALSE(analysePalette(solid(10, 10, {200, 10, 10, 0}).view(), 0));
}

TEST(PaletteAnalysis, AbsorbedColourIsReported) {
  // Five flat colours in two families and a small red (30 of the 992 interior columns: 3,0 %), which
  // loses its own ink at two colours.
  const Raster art = testStripes({{{20, 40, 200}, 0.599}, {{240, 240, 240}, 0.20}, {{215, 215, 215}, 0.10},
                                  {{40, 50, 210}, 0.07}, {{220, 20, 20}, 0.031}});
  // Asking for two colours must produce the warning below, including the red strip's area share.
  const auto r = analysePalette(art.view(), 2);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->warning);
  EXPECT_EQ(*r->warning,
            "Com menos cores, 1 cor da arte (≈ 3,0% da área) perde a cor própria e é absorvida por outra bem "
            "diferente: detalhes podem sumir.");
}

TEST(PaletteAnalysis, KMeansIsRepeatable) {
  const Raster logo = testLogo(240, 160);
  // Two runs on the same image must give the same cluster colours in the same order.
  const auto a = analysePalette(logo.view(), 8), b = analysePalette(logo.view(), 8);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->warning);
  ASSERT_EQ(a->clusters.size(), b->clusters.size());
  for (size_t i = 0; i < a->clusters.size(); ++i) EXPECT_EQ(a->clusters[i].hex, b->clusters[i].hex);
}

TEST(Separate, SpotMasksFollowThePalette) {
  const Raster logo = testLogo(240, 160);
  const auto pal = analysePalette(logo.view(), 3);
  std::vector<std::string> hexes;
  for (const auto& c : pal->clusters) hexes.push_back(c.hex);
  const SeparationDoc doc = createSeparation(SeparationMode::spot, hexes);
  const SeparationResult r = separate(logo.view(), doc, 0.5);
  ASSERT_EQ(r.masks.size(), 3u);
  // Every opaque pixel is printed by exactly one channel, fully.
  for (int64_t i = 0; i < int64_t{r.w} * r.h; ++i) {
    if (logo.pixels[4 * i + 3] != 255) continue;
    int inked = 0;
    for (const auto& m : r.masks) inked += m.values[i] == 255;
    EXPECT_EQ(inked, 1);
  }
}

TEST(Separate, TrapSpreadsBySubPixel) {
  // A trap of 0.3 mm at 0.5 mm per pixel: 0.6 px, the neighbours get round(255 × 0.6).
  Raster art = solid(9, 9, {0, 0, 0, 0});
  // A 3×3 red block covers columns and rows 3..5. Column 2 is its direct neighbour and gets the
  // partial spread; column 1 lies beyond 0.6 px and stays 0.
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 6; ++x) {
      uint8_t* p = art.pixel(x, y);
      p[0] = 200, p[3] = 255;
    }
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#c80000"});
  doc.channels[0].trapMm = 0.3;
  const SeparationResult r = separate(art.view(), doc, 0.5);
  EXPECT_EQ(r.masks[0].at(4, 4), 255);
  EXPECT_EQ(r.masks[0].at(2, 4), 153);
  EXPECT_EQ(r.masks[0].at(1, 4), 0);
}

TEST(Separate, ChokeErasesAThinStrokeAndCountsIt) {
  Raster art = solid(40, 40, {0, 0, 0, 0});
  auto paint = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint8_t* p = art.pixel(x, y);
        p[0] = 250, p[1] = 250, p[2] = 250, p[3] = 255;
      }
  };
  paint(2, 2, 30, 30);   // a big block keeps its base
  paint(34, 2, 36, 38);  // a 2 px stroke vanishes under a 2 px choke
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#fafafa"});
  // chokeMm 1 at 0.5 mm per pixel is 2 px, which erases the 2 px stroke but not the 28 px block.
  doc.white.enabled = true;
  doc.white.chokeMm = 1;
  const SeparationResult r = separate(art.view(), doc, 0.5);
  ASSERT_TRUE(r.base);
  // The erased stroke is counted as one vanished piece.
  EXPECT_EQ(r.baseVanished, 1);
  EXPECT_EQ(r.base->at(35, 20), 0);
  EXPECT_EQ(r.base->at(15, 15), 255);
}

TEST(Separate, WhiteBaseCoversLightInksAtAnyCoverage) {
  const Raster logo = testLogo(240, 160);
  const auto pal = analysePalette(logo.view(), 3);
  std::vector<std::string> hexes;
  for (const auto& c : pal->clusters) hexes.push_back(c.hex);
  for (const double coverage : {0.3, 0.5, 1.0}) {
    SeparationDoc doc = createSeparation(SeparationMode::spot, hexes);
    doc.white.enabled = true;
    doc.white.coverage = coverage;
    // Each mask is shrunk with chokeInPlace by one pixel more than the base's choke, and only
    // pixels still at 128 or more are tested. For coverage 0.3, the floor is int(255 × 0.3) − 1 =
    // 76 − 1 = 75.
    const double mmPerPx = 0.25, chokePx = doc.white.chokeMm / mmPerPx;
    const SeparationResult r = separate(logo.view(), doc, mmPerPx);
    ASSERT_TRUE(r.base);
    EXPECT_FALSE(r.baseEmpty);
    int64_t checked = 0;
    for (const ByteMask& m : r.masks) {
      ByteMask inner = m;
      chokeInPlace(inner, chokePx + 1);
      for (size_t i = 0; i < inner.values.size(); ++i)
        if (inner.values[i] >= 128) {
          ++checked;
          ASSERT_GE(r.base->values[i], static_cast<int>(255 * coverage) - 1) << coverage;
        }
    }
    // Ensures the loop above actually tested pixels rather than passing on an empty set.
    EXPECT_GT(checked, 1000);
  }
}

TEST(Separate, RegionEdits) {
  const Raster logo = testLogo(240, 160);
  SeparationDoc doc = createSeparation(SeparationMode::spot, testLogoPalette());
  const SeparationResult before = separate(logo.view(), doc, 0.5);
  // A "move" on a transparent point does nothing.
  doc.edits.push_back({0.001, 0.001, EditMode::move, doc.channels[1].id});
  EXPECT_EQ(separate(logo.view(), doc, 0.5).masks, before.masks);
  // A "remove" takes the region out of every channel; an unknown target is skipped.
  const auto [cx, cy] = testLogoDiscCentre(240, 160);
  // The unknown target c99 is skipped, and the remove after it at the same point still applies.
  doc.edits.push_back({cx, cy, EditMode::move, std::string("c99")});
  doc.edits.push_back({cx, cy, EditMode::remove, std::nullopt});
  const SeparationResult after = separate(logo.view(), doc, 0.5);
  const int x = static_cast<int>(cx * 240), y = static_cast<int>(cy * 160);
  for (const auto& m : after.masks) EXPECT_EQ(m.at(x, y), 0);
  // editLabels holds one entry per edit: -1 for the transparent move and for the unknown target,
  // and a region label for the remove.
  EXPECT_EQ(after.editLabels[0], -1);
  EXPECT_EQ(after.editLabels[1], -1);
  EXPECT_GE(after.editLabels[2], 0);
}

// At film resolution an edit's point may fall just outside the region the preview saw: it snaps to
// the nearest pixel with the preview's label, and an edit whose region is nowhere near is skipped and
// reported instead of editing another region.
TEST(RegionEdits, SnapToThePreviewRegionOrReport) {
  ByteMask labels(20, 10, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 6; ++x) labels.row(y)[x] = 0;  // region 0: columns 0..5
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#ff0000", "#00ff00", "#0000ff"});
  // An x of 0.33 over 20 columns is 6.6, so column 6, one column right of region 0. An x of 0.95
  // is column 19, 14 columns from region 0.
  doc.edits = {{0.33, 0.5, EditMode::move, std::string("c3")},   // lands on column 6 (label 1)
               {0.95, 0.5, EditMode::remove, std::nullopt}};     // region 0 is far from column 19
  // The preview saw label 0 under both edits.
  const std::vector<int32_t> preview{0, 0};
  std::vector<ByteMask> extra;
  ByteMask film = labels;
  const EditOutcome out = applyRegionEdits(film, extra, doc, preview, 3);
  // labelsSeen gives the label each edit used, with -1 for the skipped one; mismatches lists the
  // position of that edit.
  EXPECT_EQ(out.labelsSeen, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(out.mismatches, (std::vector<int32_t>{1}));
  EXPECT_EQ(film.at(0, 0), 2);   // region 0 moved to the third channel
  EXPECT_EQ(film.at(6, 5), 1);   // the region under the raw point is untouched
  EXPECT_EQ(film.at(19, 5), 1);  // the skipped remove did nothing
}

TEST(SeparationOps, CreateSplitMerge) {
  // #e00000 is also named Vermelho, so the second channel gets the number 2.
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#ff0000", "#e00000", "#0000ff"});
  EXPECT_EQ(doc.channels[0].name, "Vermelho");
  EXPECT_EQ(doc.channels[1].name, "Vermelho 2");
  // With three channels, the new id is c4, inserted at index 1 right after c1.
  doc = splitChannel(doc, "c1");
  ASSERT_EQ(doc.channels.size(), 4u);
  EXPECT_EQ(doc.channels[1].id, "c4");
  EXPECT_EQ(doc.channels[1].name, "Vermelho (parte)");
  EXPECT_EQ(splitChannel(doc, "c1").channels[1].name, "Vermelho (parte 2)");
  doc = mergeChannels(doc, "c1", "c2");
  // c1's sources are its own 0 followed by c2's 1.
  EXPECT_EQ(doc.channels[0].sources, (std::vector<int32_t>{0, 1}));
  // Unknown ids and non-hex colours leave the document equal.
  EXPECT_EQ(mergeChannels(doc, "c1", "zz"), doc);
  EXPECT_EQ(recolorChannel(doc, "c1", "red"), doc);
  EXPECT_EQ(recolorChannel(doc, "c1", "#ABCDEF").channels[0].color, "#abcdef");
  const SeparationDoc cmyk = createSeparation(SeparationMode::cmyk, {});
  EXPECT_EQ(cmyk.channels[3].name, "Preto");
  // cmyk refuses splits.
  EXPECT_EQ(splitChannel(cmyk, "c1"), cmyk);
}

TEST(SeparationOps, RebuildKeepsLockedColours) {
  SeparationDoc old = createSeparation(SeparationMode::spot, {"#ff0000", "#00ff00", "#0000ff"});
  old = lockChannel(old, "c2", true);
  // Green c2 is locked, so #10f010 is dropped as its nearest cluster. count 3 − 1 leaves #f01010
  // and #101010, which become c1 and c2n (c2 is taken) on palette slots 1 and 2.
  const RebuildResult r = rebuildKeepingLocked(&old, SeparationMode::spot, {"#10f010", "#f01010", "#101010", "#ffffff"}, 3);
  EXPECT_FALSE(r.warning);
  ASSERT_EQ(r.doc.palette, (std::vector<std::string>{"#00ff00", "#f01010", "#101010"}));
  EXPECT_EQ(r.doc.channels[0].id, "c2");
  EXPECT_TRUE(r.doc.channels[0].locked);
  EXPECT_EQ(r.doc.channels[1].id, "c1");
  EXPECT_EQ(r.doc.channels[2].id, "c2n");
  EXPECT_EQ(r.doc.channels[2].sources, (std::vector<int32_t>{2}));
  // A count of 0 is below the one locked channel, so the warning is set.
  EXPECT_EQ(*rebuildKeepingLocked(&old, SeparationMode::spot, {"#101010"}, 0).warning,
            "1 cor(es) travada(s): a quantidade não pode ficar abaixo de 1. Destrave uma cor para reduzir mais.");
  // c3's only source is palette index 2 with share 0.2, and blue's ΔE to c1's red exceeds 100.
  const MergeImpact impact = mergeImpact(old, "c1", "c3", {0.5, 0.3, 0.2});
  EXPECT_DOUBLE_EQ(impact.share, 0.2);
  EXPECT_GT(impact.meanDeltaE, 100);
}

TEST(SeparationOps, RegionSplit) {
  const Raster logo = testLogo(240, 160);
  SeparationDoc doc = createSeparation(SeparationMode::spot, testLogoPalette());
  const SeparationResult r = separate(logo.view(), doc, 0.5);
  const auto [cx, cy] = testLogoDiscCentre(240, 160);
  // Splitting c1 at the disc centre is refused with this reason, while c2 at the same point
  // previews a region.
  EXPECT_EQ(*previewRegionSplit(doc, r, "c1", cx, cy).reason, "Clique numa região de “Azul”.");
  const RegionSplitPreview disc = previewRegionSplit(doc, r, "c2", cx, cy);
  ASSERT_FALSE(disc.reason);
  EXPECT_GT(disc.pixels, 3000);
  EXPECT_NEAR(disc.share, 1, 1e-9);
  const SeparationDoc split = confirmRegionSplit(doc, "c2", cx, cy);
  ASSERT_EQ(split.channels.size(), 4u);
  const SeparationResult after = separate(logo.view(), split, 0.5);
  const int x = static_cast<int>(cx * 240), y = static_cast<int>(cy * 160);
  // The new channel sits at index 2, right after c2, and takes the disc out of c2's mask.
  EXPECT_EQ(after.masks[1].at(x, y), 0);
  EXPECT_EQ(after.masks[2].at(x, y), 255);
  EXPECT_EQ(*previewRegionSplit(createSeparation(SeparationMode::cmyk, {}), r, "c1", cx, cy).reason,
            "Dividir uma região vale para o modo de cores chapadas.");
}

TEST(InkRules, SourceBeyondThePaletteIsIgnored) {
  SeparationDoc doc = createSeparation(SeparationMode::spot, {"#ff0000"});
  // 7 lies past the one-entry palette and -1 lies below it; red must still be labelled as channel
  // 0.
  doc.channels[0].sources = {0, 7, -1};
  const InkRules rules = buildInkRules(doc);
  const uint8_t red[4] = {255, 0, 0, 255};
  EXPECT_EQ(spotLabelOf(rules, red), 0);
}

TEST(SeparationJson, RoundTripAndRepair) {
  // The edit target, white settings, removed point and lock make the written text use those
  // branches of the writer.
  SeparationDoc doc = createSeparation(SeparationMode::simulated, {"#ff0000", "#00ff00"});
  doc.edits.push_back({0.25, 0.5, EditMode::add, std::string("c2")});
  doc.white.enabled = true;
  doc.white.removed.push_back({0.1, 0.2});
  doc.channels[1].locked = true;
  EXPECT_EQ(parseSeparationDoc(separationDocJson(doc)), doc);
  // A bad palette colour is dropped and the sources follow; a channel without a valid colour, an edit
  // outside the art and out-of-range numbers are repaired, never fatal.
  const SeparationDoc repaired = parseSeparationDoc(
      R"({"mode":"spot","palette":["#ff0000","red","#0000FF"],"channels":[)"
      R"({"id":"c1","name":"A","color":"#ff0000","sources":[0,2,1,99],"trapMm":-3},{"id":"c2","color":"blue"}],)"
      R"("edits":[{"x":2,"y":0.5,"mode":"move","to":"c1"},{"x":0.5,"y":0.5,"mode":"remove","to":null}],"softness":"x"})");
  EXPECT_EQ(repaired.palette, (std::vector<std::string>{"#ff0000", "#0000ff"}));
  ASSERT_EQ(repaired.channels.size(), 1u);
  EXPECT_EQ(repaired.channels[0].sources, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(repaired.channels[0].trapMm, 0);
  ASSERT_EQ(repaired.edits.size(), 1u);
  EXPECT_EQ(repaired.edits[0].mode, EditMode::remove);
  EXPECT_EQ(repaired.softness, 18);
  // Only malformed text throws.
  EXPECT_THROW((void)parseSeparationDoc("{"), UserError);
}

}  // namespace
}  // namespace kp
