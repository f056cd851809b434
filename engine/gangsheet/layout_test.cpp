/*
 * Google Test cases for the gang sheet's model, box layout, sheet checks and arrangement, each
 * pinned to exact numbers on the default roll: 580 mm media with 5 mm side margins (570 mm
 * usable), 10 mm top and bottom margins and 3 mm gaps. Expectations compare placements, reasons,
 * problem codes and the Portuguese user messages word for word, so a change to any of these texts
 * or defaults must be mirrored here.
 */
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/box_layout.h"
#include "engine/gangsheet/sheet_checks.h"
#include "engine/gangsheet/test_arts.h"

namespace kp {
namespace {

using test::item;

TEST(GangModel, DefaultSizeFollowsTheFileDpiAndTheUsableWidth) {
  GangArt art;
  art.pxW = 6000, art.pxH = 3000;
  GangRoll roll;
  // 6000 px at 300 DPI is 20 in, 508 mm. On 300 mm media the 290 mm between the margins caps the
  // width, and the height follows at 145 mm. At 600 DPI the file is 254 mm and fits.
  EXPECT_EQ(defaultItemSize(art, roll), (SizeMm{508, 254}));
  roll.mediaWidthMm = 300;
  EXPECT_EQ(defaultItemSize(art, roll), (SizeMm{290, 145}));
  art.fileDpi = 600;
  EXPECT_EQ(defaultItemSize(art, roll), (SizeMm{254, 127}));
}

TEST(GangModel, SignatureNamesItemsAndRoll) {
  GangItem a = item("g1", "a1", 100.004, 50, 2);
  a.crop = PixelRect{1, 2, 3, 4};
  GangRoll roll;
  roll.maxLengthMm = 1000;
  // The width 100.004 prints as 100, the crop follows as c1,2,3,4, and the second item's final
  // false shows as 0. After the slash come the roll's fields, ending with the 1000 mm length
  // limit.
  EXPECT_EQ(sheetSignature({a, item("g2", "a1", 10, 10, 1, false)}, roll), "g1:100:50:2:1:c1,2,3,4|g2:10:10:1:0/580:5:5:10:10:3:3:1000");
}

TEST(BoxLayout, SquaresStayUnturnedSideBySide) {
  const auto r = boxLayout({item("g1", "a", 100, 100, 2)}, GangRoll{});
  ASSERT_EQ(r.layout.placements.size(), 2u);
  EXPECT_EQ(r.layout.placements[0].rot, 0);
  EXPECT_EQ(r.layout.placements[1].rot, 0);
  // The first copy sits at the 5 mm side margin and the 10 mm top margin.
  EXPECT_DOUBLE_EQ(r.layout.placements[0].xMm, 5);
  EXPECT_DOUBLE_EQ(r.layout.placements[0].yMm, 10);
  EXPECT_DOUBLE_EQ(r.layout.placements[1].xMm, 108);  // 5 + 100 + 3
  EXPECT_DOUBLE_EQ(r.layout.placements[1].yMm, 10);
}

TEST(BoxLayout, UnplacedCopiesSayWhy) {
  GangRoll roll;
  roll.maxLengthMm = 250;  // 230 mm between the margins: one row of five turned 100 × 200 mm copies
  const auto r = boxLayout({item("g1", "a", 200, 100, 7), item("g2", "a", 600, 400, 1, false), item("g3", "a", 0, 10)}, roll);
  // Five turned copies fill one row, 5 × 100 + 4 × 3 = 512 mm of 570. A second 200 mm row would
  // need 403 mm of the 230, so g1's other copies stay unplaced; one width reason and two length
  // reasons account for the rest.
  EXPECT_EQ(r.layout.placements.size(), 5u);
  ASSERT_EQ(r.layout.unplaced.size(), 3u);
  int64_t wide = 0, longer = 0;
  for (const auto& u : r.layout.unplaced) (u.reason == kReasonWidth ? wide : longer) += 1;
  EXPECT_EQ(wide, 1);
  EXPECT_EQ(longer, 2);
  EXPECT_EQ(r.layout.unplaced[0].itemId, "g1");
}

TEST(BoxLayout, RefusesMoreCopiesThanASheetTakes) {
  // 2000 + 2000 + 1001 = 5001 copies in all must be refused with a UserError.
  EXPECT_THROW((void)boxLayout({item("g1", "a", 10, 10, 2000), item("g2", "a", 10, 10, 2000), item("g3", "a", 10, 10, 1001)}, GangRoll{}),
               UserError);
}

TEST(BoxLayout, ManyCopiesPackWithoutOverlapInBoundedTime) {
  std::vector<GangItem> items;
  // Forty items of 30 copies each, 20 to 109 mm wide and 15 to 84 mm high by the modular formulas,
  // give 1,200 copies that must all be placed with no problem reported.
  for (int i = 0; i < 40; ++i) items.push_back(item("g" + std::to_string(i), "a", 20 + (i * 37) % 90, 15 + (i * 53) % 70, 30));
  const auto r = boxLayout(items, GangRoll{});
  EXPECT_EQ(r.layout.placements.size(), 1200u);
  const auto problems = checkSheet(r.layout.placements, items, GangRoll{}, nullptr);
  // The streamed message is only built when the expectation fails, that is when problems is not
  // empty, so problems[0] exists there.
  EXPECT_TRUE(problems.empty()) << problems[0].message;
}

TEST(SheetChecks, SpacingIsJudgedWithinATolerance) {
  const std::vector<GangItem> items = {item("g1", "a", 50, 50), item("g2", "a", 50, 50)};
  Placement a{"g1#0", "g1", 0, 5, 10, 50, 50};
  struct Case {
    double x;
    const char* code;
  } cases[] = {{58, nullptr}, {57.99, "spacing"}, {54, "overlap"}};
  for (const Case& c : cases) {
    Placement b{"g2#0", "g2", 0, c.x, 10, 50, 50};
    const auto problems = checkSheet({a, b}, items, GangRoll{}, nullptr);
    if (!c.code) {
      EXPECT_TRUE(problems.empty()) << c.x;
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.x;
      EXPECT_EQ(problems[0].code, c.code);
    }
  }
  const auto spacing = checkSheet({a, {"g2#0", "g2", 0, 57.99, 10, 50, 50}}, items, GangRoll{}, nullptr);
  // The count names both pieces of the crowded pair.
  EXPECT_EQ(spacing[0].message, "2 peças com espaçamento menor que o configurado (3 × 3 mm).");
}

TEST(SheetChecks, MissingExtraAndOutsideCopies) {
  const std::vector<GangItem> items = {item("g1", "a", 50, 50, 3), item("g2", "a", 20, 20, 1)};
  const std::vector<Placement> placements = {{"g1#0", "g1", 0, 5, 10, 50, 50},
                                             {"g2#0", "g2", 0, 100, 10, 20, 20},
                                             {"g2#1", "g2", 1, 560, 10, 20, 20}};
  // g2#1 ends at 580 mm, beyond the usable edge at 575 mm. g1 has one of its three copies and g2
  // two of its one, and the problems come in that order: outside, missing, extra.
  const auto problems = checkSheet(placements, items, GangRoll{}, nullptr);
  std::vector<std::string> messages;
  for (const auto& p : problems) messages.push_back(p.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"1 peça(s) fora da largura útil (57 cm entre as margens).",
                                                "“g1”: 2 de 3 cópia(s) fora da folha.", "“g2”: 1 cópia(s) a mais que a quantidade."}));
}

TEST(SheetChecks, ArtWarningsByEffectiveResolution) {
  GangArt art;
  art.pxW = 1000, art.pxH = 500, art.alphaBox = PixelRect{0, 0, 1000, 500};
  struct Case {
    double widthMm;
    std::vector<std::string> codes;
  } cases[] = {{84.67, {"no-alpha"}}, {200, {"lowres", "upscaled", "no-alpha"}}, {300, {"lowres", "upscaled", "no-alpha"}}};
  for (const Case& c : cases) {
    std::vector<std::string> codes;
    for (const auto& p : artWarnings(art, item("g1", "a", c.widthMm, c.widthMm / 2), 300)) codes.push_back(p.code);
    EXPECT_EQ(codes, c.codes) << c.widthMm;
  }
  const auto low = artWarnings(art, item("g1", "a", 300, 150), 300);
  EXPECT_EQ(low[0].message, "“g1”: 85 DPI efetivos — deve sair pixelada nesse tamanho. Diminua o tamanho ou use um arquivo maior.");
  art.alphaBox.reset();
  // Without an alphaBox the first warning is empty.
  EXPECT_EQ(artWarnings(art, item("g1", "a", 10, 10), 300)[0].code, "empty");
}

TEST(Arrangement, OpaqueRectanglesStayBoxes) {
  Raster opaque(40, 40);
  // Sets every fourth byte from index 3, the alpha of each pixel, to 255, so the whole 40 × 40
  // raster is opaque.
  for (size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
  const std::vector<GangArt> arts = {test::analysedArt("a1", opaque)};
  const auto r = arrangeSheet({item("g1", "a1", 80, 80, 5)}, GangRoll{}, &arts);
  // A fully opaque art keeps the box method, named caixas, and the layout's sig matches
  // sheetSignature for the same items and roll.
  EXPECT_EQ(r.report.method, "caixas");
  EXPECT_EQ(r.report.placed, 5);
  EXPECT_EQ(r.layout.sig, sheetSignature({item("g1", "a1", 80, 80, 5)}, GangRoll{}));
}

}  // namespace
}  // namespace kp
