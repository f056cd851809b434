/*
 * Google Test cases for sheet strips and sheet export. They cover where splitSheet puts its cuts,
 * the single-PNG export and its size, file name and progress, quarter-turn painting by
 * RasterArtPainter, and splitting into a zip with a part list. The last case checks that bad
 * requests throw UserError before any byte is written. The helpers build a two-copy sheet from a
 * 20 × 10 px half-red, half-blue raster, wrap it in a request and give an opener that paints from
 * that raster.
 */
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/encode/png_header.h"
#include "engine/gangsheet/raster_painter.h"
#include "engine/gangsheet/sheet_export.h"
#include "engine/gangsheet/sheet_strips.h"
#include "engine/gangsheet/test_arts.h"

namespace kp {
namespace {

using test::item;

TEST(SheetStrips, CutsFallBetweenRowsOfPieces) {
  std::vector<KeyedBox> boxes;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 2; ++col)
      boxes.push_back({"p" + std::to_string(row) + std::to_string(col), {col * 300.0, row * 500.0 + 5, 280, 400}});
  const auto strips = splitSheet(boxes, 2500, 1000);
  ASSERT_EQ(strips.size(), 3u);
  EXPECT_DOUBLE_EQ(strips[0].y1, 955);  // halfway between 905 and 1005
  EXPECT_EQ(strips[0].keys.size(), 4u);
  EXPECT_DOUBLE_EQ(strips[2].y1, 2500);
  for (const auto& s : strips) EXPECT_LE(s.y1 - s.y0, 1000);
  // A piece taller than the limit gets a part of its own.
  const auto tall = splitSheet({{"a", {0, 0, 10, 1500}}, {"b", {0, 1510, 10, 100}}}, 1700, 1000);
  ASSERT_EQ(tall.size(), 2u);
  EXPECT_EQ(tall[0].keys, (std::vector<std::string>{"a"}));
  EXPECT_DOUBLE_EQ(tall[0].y1, 1505);
}

struct Sheet {
  std::vector<GangArt> arts;
  std::vector<GangItem> items;
  std::vector<Placement> placements;
  Raster image;
};

// One 20 × 10 px art, red left half and blue right half, placed at 0° and at 90°.
Sheet twoPieces() {
  Sheet s;
  s.image = Raster(20, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      uint8_t* p = s.image.pixel(x, y);
      p[0] = x < 10 ? 255 : 0, p[2] = x < 10 ? 0 : 255, p[3] = 255;
    }
  s.arts = {test::analysedArt("a1", s.image)};
  // At 100 dpi, 20 × 10 px is 5.08 × 2.54 mm. The second copy is turned 90°, so its box swaps
  // width and height and sits 5 mm below the first.
  s.items = {item("g1", "a1", 20 * 25.4 / 100, 10 * 25.4 / 100, 2)};
  const double w = s.items[0].widthMm, h = s.items[0].heightMm;
  s.placements = {{"g1#0", "g1", 0, 5, 10, w, h, 0}, {"g1#1", "g1", 1, 5, 10 + h + 5, h, w, 90}};
  return s;
}

GangExportRequest requestOf(const Sheet& s) {
  GangExportRequest r;
  r.arts = s.arts, r.items = s.items, r.placements = s.placements;
  // The media is 10 mm wider than the art, and the sheet length adds 10 mm above and below the two
  // copies and their 5 mm gap.
  r.roll.mediaWidthMm = 10 + 20 * 25.4 / 100;
  r.roll.dpi = 100;
  r.sheetLengthMm = 10 + s.items[0].heightMm + 5 + s.items[0].widthMm + 10;
  return r;
}

ArtOpener openerOf(const Sheet& s) {
  // The lambda captures the sheet by reference, so the Sheet must outlive every export that uses
  // the opener.
  return [&s](const GangArt&) { return std::make_shared<RasterArtPainter>(s.image); };
}

TEST(SheetExport, WritesOnePngAtTheRollsDpiWithRotatedPieces) {
  const Sheet s = twoPieces();
  std::vector<uint8_t> png;
  std::vector<double> progress;
  GangExportRequest r = requestOf(s);
  r.progress = [&](double f, const std::string& label) {
    progress.push_back(f);
    EXPECT_EQ(label, "folha");
  };
  const GangExportResult result = exportSheet(r, openerOf(s), appendTo(png));
  EXPECT_FALSE(result.zip);
  ASSERT_EQ(result.parts.size(), 1u);
  EXPECT_EQ(result.fileName, "gang-sheet-0_51x1_26cm-100dpi.png");
  const auto header = readPngHeader(png);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 20);
  EXPECT_EQ(header->height, 10 + 20 + 20);  // 10 px, 5 mm gap (19.69 → 20 px rows), 20 px turned
  EXPECT_EQ(header->dpi, 100);
  EXPECT_EQ(progress.back(), 1);
}

TEST(SheetExport, PaintsQuarterTurnsClockwise) {
  const Sheet s = twoPieces();
  Raster band(20, 60);
  // The stride is 80 bytes: 20 px at 4 bytes each.
  const Surface surface{band.pixels.data(), 20, 60, 80, 0};
  RasterArtPainter painter(s.image);
  // The 20 × 10 source is drawn into a 10 × 20 destination at the top of the band. The second
  // paint at 270° goes into the 10 × 20 block starting at row 30.
  painter.paint(surface, {0, 0, 20, 10}, {0, 0, 10, 20}, 90);
  // Turned a quarter clockwise, the red left half is on top.
  EXPECT_EQ(band.pixel(5, 2)[0], 255);
  EXPECT_EQ(band.pixel(5, 17)[2], 255);
  painter.paint(surface, {0, 0, 20, 10}, {0, 30, 10, 20}, 270);
  // At 270° the halves swap, so blue is on top and red below.
  EXPECT_EQ(band.pixel(5, 32)[2], 255);
  EXPECT_EQ(band.pixel(5, 47)[0], 255);
}

TEST(SheetExport, SplitsIntoAZipWithInstructions) {
  Sheet s = twoPieces();
  GangExportRequest r = requestOf(s);
  r.splitMm = 1;  // raised to 200 mm: one part
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(exportSheet(r, openerOf(s), appendTo(bytes)).zip);
  // Five pieces of 5 cm in a column, parts of at most 20 cm.
  s.items[0].qty = 5;
  s.items[0].widthMm = s.items[0].heightMm = 50;
  s.placements.clear();
  // The copies sit at y = 10, 70, 130, 190 and 250, each 50 mm tall, so they end at 300.
  for (int32_t i = 0; i < 5; ++i) s.placements.push_back({"g1#" + std::to_string(i), "g1", i, 5, 10 + 60.0 * i, 50, 50});
  r = requestOf(s);
  r.roll.mediaWidthMm = 60;
  r.sheetLengthMm = 10 + 290 + 10;
  r.splitMm = 200;
  bytes.clear();
  const GangExportResult zip = exportSheet(r, openerOf(s), appendTo(bytes));
  EXPECT_TRUE(zip.zip);
  EXPECT_EQ(zip.fileName, "gang-sheet-2-partes.zip");
  ASSERT_EQ(zip.parts.size(), 2u);
  // The first cut falls midway between 180 and 190, at 185. From 10 that is 175 mm, which fits
  // three pieces. At 100 dpi the part is 50 mm → 197 px wide and 175 mm → 689 px long.
  EXPECT_EQ(zip.parts[0].pieces, 3);
  EXPECT_EQ(zip.parts[0].fileName, "gang-sheet-5x17_5cm-100dpi-parte1.png");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Bobina dividida em 2 partes (cortes só entre peças: nenhuma peça foi cortada).\nResolução: 100 DPI. "
                      "Área: largura útil (margens da mídia fora do arquivo).\n\n1. gang-sheet-5x17_5cm-100dpi-parte1.png — 5 × 17,5 cm "
                      "(197 × 689 px), 3 peças"),
            std::string::npos);
}

TEST(SheetExport, RefusesBeforeWritingAnything) {
  Sheet s = twoPieces();
  std::vector<uint8_t> bytes;
  GangExportRequest r = requestOf(s);
  // Only two placements exist for three requested copies, so the export must refuse.
  r.items[0].qty = 3;
  try {
    (void)exportSheet(r, openerOf(s), appendTo(bytes));
    FAIL();
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "distribuição incompleta ou desatualizada: “g1” 2 de 3");
  }
  r = requestOf(s);
  r.placements.push_back(r.placements[0]);
  r.placements.back().itemId = "g9";
  EXPECT_THROW((void)exportSheet(r, openerOf(s), appendTo(bytes)), UserError);  // a copy of no item
  r = requestOf(s);
  r.placements[1].yMm = r.placements[0].yMm;  // on top of the first
  EXPECT_THROW((void)exportSheet(r, openerOf(s), appendTo(bytes)), UserError);
  r = requestOf(s);
  EXPECT_THROW((void)exportSheet(r, [](const GangArt&) { return nullptr; }, appendTo(bytes)), UserError);
  // None of the refusals above wrote a byte. The cancelled request is tried after this check.
  EXPECT_TRUE(bytes.empty());
  r.cancelled = [] { return true; };
  EXPECT_THROW((void)exportSheet(r, openerOf(s), appendTo(bytes)), UserError);
}

}  // namespace
}  // namespace kp
