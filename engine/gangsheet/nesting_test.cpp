/*
 * Exercises the gang-sheet engine from its parts up to the optimiser: the seeded random source,
 * the spacing kernel, ink masks under quarter turns, contour nesting with and without kept pieces,
 * the nearest free position for a dragged piece, the limits that make nesting refuse or give up,
 * and the optimiser's reproducibility. Most tests build arts from test::ringImage and wrap them in
 * InkShapes. They then judge the resulting placements with checkSheet, which must report nothing,
 * or only the one problem a test expects.
 */
#include <gtest/gtest.h>

#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/compaction.h"
#include "engine/gangsheet/contour_layout.h"
#include "engine/gangsheet/optimiser.h"
#include "engine/gangsheet/ink_pair.h"
#include "engine/gangsheet/sheet_checks.h"
#include "engine/gangsheet/test_arts.h"

namespace kp {
namespace {

using test::item;

TEST(Mulberry32, ReproducesThe32BitSequence) {
  Mulberry32 r(1);
  // next() returns the 32-bit output divided by 2^32. Multiplying back by 2^32 recovers the exact
  // integer, since a double holds every 32-bit value exactly, so EXPECT_EQ can compare without a
  // tolerance.
  EXPECT_EQ(r.next() * 4294967296.0, 2693262067.0);
  EXPECT_EQ(r.next() * 4294967296.0, 11749833.0);
  EXPECT_EQ(r.next() * 4294967296.0, 2265367787.0);
  // The all-ones seed checks that adding to the state wraps modulo 2^32 rather than growing into a
  // wider value.
  EXPECT_EQ(Mulberry32(0xFFFFFFFFu).next() * 4294967296.0, 3850105811.0);
}

TEST(SpacingKernel, IsAnEllipseOfTheGaps) {
  const SpacingKernel k = makeSpacingKernel(4, 4, 1);
  EXPECT_EQ(k.rx, 4);
  // The expected table is symmetric, nine entries long and narrowest at both ends: the profile of
  // an ellipse rather than a rectangle.
  EXPECT_EQ(k.half, (std::vector<int32_t>{3, 4, 4, 4, 4, 4, 4, 4, 3}));
  // With both gaps zero the kernel collapses to a single zero entry, so it adds nothing around the
  // ink.
  EXPECT_EQ(makeSpacingKernel(0, 0, 1).half, (std::vector<int32_t>{0}));
}

// Two opposite corner pixels of a 4 × 2 art, printed 40 × 20 mm: where their ink lies at each turn,
// the same way the export turns the pixels (a quarter turn clockwise puts the left edge on top).
TEST(InkShape, TurnsTheMaskWithThePiece) {
  Raster im(4, 2);
  // Only the alpha byte (index 3) is set, which makes these two corner pixels the ink.
  im.pixel(0, 0)[3] = 255;
  im.pixel(3, 1)[3] = 255;
  const std::vector<GangArt> arts = {test::analysedArt("a", im)};
  const InkShapes shapes(arts);
  // Each pixel becomes a 10 × 10 mm cell (40 mm over 4 columns, 20 mm over 2 rows), which is why
  // every expected rectangle is 10 mm square.
  const GangItem it = item("g1", "a", 40, 20);
  struct Case {
    int32_t rot;
    RectMm inkA, inkB, emptyA, emptyB;
  } cases[] = {
      {0, {0, 0, 10, 10}, {30, 10, 10, 10}, {30, 0, 10, 10}, {0, 10, 10, 10}},
      {90, {10, 0, 10, 10}, {0, 30, 10, 10}, {0, 0, 10, 10}, {10, 30, 10, 10}},
      {180, {30, 10, 10, 10}, {0, 0, 10, 10}, {0, 10, 10, 10}, {30, 0, 10, 10}},
      {270, {0, 30, 10, 10}, {10, 0, 10, 10}, {10, 30, 10, 10}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    const InkShape s = shapes.shape(it, c.rot);
    // Each rectangle is shrunk by 1 mm on every side before the hit test, so an edge shared with a
    // neighbouring ink cell cannot count. Example for 90°: rotateRaster's rule out(x, y) = in(y, h
    // − 1 − x) sends pixel (0, 0) to output pixel (1, 0), the cell at x 10, y 0, which is inkA.
    const auto hit = [&](const RectMm& r) { return s.hit(r.x + 1, r.y + 1, r.right() - 1, r.bottom() - 1); };
    EXPECT_TRUE(hit(c.inkA)) << c.rot;
    EXPECT_TRUE(hit(c.inkB)) << c.rot;
    EXPECT_FALSE(hit(c.emptyA)) << c.rot;
    EXPECT_FALSE(hit(c.emptyB)) << c.rot;
  }
}

// A 60 cm ring with a transparent centre: a small disc nests inside it, and the sheet says so.
TEST(Nesting, ASmallPieceGoesInsideARing) {
  const std::vector<GangArt> arts = {test::analysedArt("ring", test::ringImage(400, 1, 0.7)),
                                     test::analysedArt("disc", test::ringImage(100, 1, 0))};
  const std::vector<GangItem> items = {item("g1", "ring", 500, 500), item("g2", "disc", 150, 150)};
  GangRoll roll;
  const Arrangement r = arrangeSheet(items, roll, &arts);
  EXPECT_EQ(r.report.method, "contorno");
  ASSERT_EQ(r.layout.placements.size(), 2u);
  const InkShapes shapes(arts);
  EXPECT_LT(sheetLengthMm(r.layout.placements, items, roll, &shapes), 520 + 1);  // no longer than the ring
  EXPECT_TRUE(checkSheet(r.layout.placements, items, roll, &shapes).empty());
  // The same pair judged by the ink test directly: the disc is well inside the ring's hole.
  const InkShape ring = shapes.shape(items[0], 0), disc = shapes.shape(items[1], 0);
  // At (175, 175) the 150 mm disc spans 175–325 mm on both axes, centred on the 500 mm ring's
  // centre at 250. At x 60 it spans 60–210 and reaches into the ring's band of ink.
  EXPECT_EQ(inkPairTest({&ring, 0, 0}, {&disc, 175, 175}, 3, 3), PairVerdict::ok);
  EXPECT_EQ(inkPairTest({&ring, 0, 0}, {&disc, 60, 175}, 3, 3), PairVerdict::overlap);
  // In bands of a few cells the verdicts are the same.
  EXPECT_EQ(inkPairTest({&ring, 0, 0}, {&disc, 175, 175}, 3, 3, 2000), PairVerdict::ok);
  EXPECT_EQ(inkPairTest({&ring, 0, 0}, {&disc, 60, 175}, 3, 3, 2000), PairVerdict::overlap);
}

TEST(Nesting, ZeroGapsLetInkCellsTouchButNeverShare) {
  const std::vector<GangArt> arts = {test::analysedArt("disc", test::ringImage(64, 1, 0))};
  const std::vector<GangItem> items = {item("g1", "disc", 40, 40, 12)};
  GangRoll roll;
  // Zero gaps on a 140 mm roll make the pieces pack as tightly as the cells allow, so any shared
  // ink cell would show up as an overlap.
  roll.gapXMm = roll.gapYMm = 0;
  roll.mediaWidthMm = 140;
  const InkShapes shapes(arts);
  const auto problem = makeContourProblem(items, roll, shapes);
  ASSERT_TRUE(problem);
  const auto run = runNest(*problem, nestOrders(*problem)[0]);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->placed, 12);
  const GangLayout layout = buildNestLayout(*problem, *run, items, roll);
  EXPECT_TRUE(checkSheet(layout.placements, items, roll, &shapes).empty());
  // Compaction keeps at least 1 mm between inks even with zero gaps.
  const CompactResult compact = compactSheet(layout.placements, items, roll, shapes);
  roll.gapXMm = roll.gapYMm = 0.99;
  // Only the overlap code fails the test; spacing or other problems from this check are tolerated.
  for (const auto& p : checkSheet(compact.placements, items, roll, &shapes)) EXPECT_NE(p.code, "overlap") << p.message;
}

TEST(Nesting, AMovedPieceIsHeldAtTheNearestFreePosition) {
  const std::vector<GangItem> items = {item("g1", "box", 20, 20), item("g2", "box", 20, 20)};
  const InkShapes shapes({});  // no arts: the ink is the box
  const GangRoll roll;
  // The 0.25 passed here matches the 0.25 mm tolerance of the positions expected below.
  InkField field = makeInkField(roll, 0.25);
  const InkShape square = shapes.shape(items[0], 0);
  const InkStamp first = inkStampAt(field, roll, square, 50, 50);
  (void)field.grid.stamp(first.shape, first.col, first.row);
  const PreparedShape onGrid = prepareShape(makeFootprint(square, field.cell), field.kernel);
  // Wanted on top of the first piece, a little right of its centre: held just right of it, 3 mm away.
  const auto held = nearestFreePosition(field, roll, square, onGrid, 65, 50, 30);
  ASSERT_TRUE(held);
  // The first square spans x 50–70, so 73 holds the new square 3 mm to its right, while y stays at
  // the wanted 50.
  EXPECT_NEAR(held->xMm, 73, 0.25);
  EXPECT_NEAR(held->yMm, 50, 0.25);
  // A wanted spot far from the stamped square is free and comes back unchanged.
  const auto free = nearestFreePosition(field, roll, square, onGrid, 200, 200, 5);
  ASSERT_TRUE(free);
  EXPECT_EQ(*free, (PositionMm{200, 200}));
  // Asked for the occupied spot itself with a bound of 2, no free position is found and the result
  // is empty.
  EXPECT_FALSE(nearestFreePosition(field, roll, square, onGrid, 50, 50, 2));
}

TEST(Nesting, KeptPiecesStayAndOnlyTheNamedCopiesArePlaced) {
  const std::vector<GangArt> arts = {test::analysedArt("disc", test::ringImage(64, 1, 0))};
  const std::vector<GangItem> items = {item("g1", "disc", 40, 40, 3)};
  const InkShapes shapes(arts);
  // g1#1 at x −20 lies outside the left margin; it is kept but never added to the sheet checked
  // below.
  const std::vector<Placement> kept = {{"g1#0", "g1", 0, 5, 10, 40, 40}, {"g1#1", "g1", 1, -20, 10, 40, 40}};  // one far into the margin
  const std::vector<std::string> only = {"g1#2"};
  // The list passed here names only g1#2, so the problem holds one piece to place, and the kept
  // placements stay where they are.
  const auto problem = makeContourProblem(items, GangRoll{}, shapes, {true, &only, &kept});
  ASSERT_TRUE(problem);
  ASSERT_EQ(problem->pieces.size(), 1u);
  const auto run = runNest(*problem, {0});
  ASSERT_TRUE(run);
  GangLayout layout = buildNestLayout(*problem, *run, items, GangRoll{});
  ASSERT_EQ(layout.placements.size(), 1u);
  EXPECT_EQ(layout.placements[0].key, "g1#2");
  // Only kept[0] is added, so the sheet holds two of the three copies. The single expected problem
  // is therefore the missing copy, not width, overlap or spacing.
  layout.placements.push_back(kept[0]);
  const auto problems = checkSheet(layout.placements, items, GangRoll{}, &shapes);
  ASSERT_EQ(problems.size(), 1u);  // the new copy keeps its distance from the kept one
  EXPECT_EQ(problems[0].code, "missing");
}

TEST(Nesting, EnormousItemsAreRefusedWithoutBuildingTheirGrid) {
  const std::vector<GangArt> arts = {test::analysedArt("disc", test::ringImage(64, 1, 0))};
  // A 100 m square fits no roll width, so it ends up unplaced with kReasonWidth while both 60 mm
  // copies are still placed.
  const std::vector<GangItem> items = {item("g1", "disc", 100'000, 100'000), item("g2", "disc", 60, 60, 2)};
  GangRoll roll;
  roll.maxLengthMm = 2000;
  const Arrangement r = arrangeSheet(items, roll, &arts);
  EXPECT_EQ(r.report.placed, 2);
  ASSERT_EQ(r.layout.unplaced.size(), 1u);
  EXPECT_EQ(r.layout.unplaced[0].reason, kReasonWidth);
}

TEST(Nesting, RunsGiveUpBeyondTheirWork) {
  const std::vector<GangArt> arts = {test::analysedArt("disc", test::ringImage(64, 1, 0))};
  const std::vector<GangItem> items = {item("g1", "disc", 40, 40, 40)};
  const InkShapes shapes(arts);
  const auto problem = makeContourProblem(items, GangRoll{}, shapes);
  ASSERT_TRUE(problem);
  // The third argument limits the run's work. Forty copies need more than 1000, so runNest returns
  // nothing rather than a partial run.
  EXPECT_FALSE(runNest(*problem, nestOrders(*problem)[0], 1000));
}

TEST(Optimiser, SameSeedSameSheetAndItBeatsBoxes) {
  const std::vector<GangArt> arts = {test::analysedArt("disc", test::ringImage(128, 1, 0)),
                                     test::analysedArt("ring", test::ringImage(256, 1, 0.6))};
  const std::vector<GangItem> items = {item("g1", "disc", 60, 60, 9), item("g2", "ring", 160, 160, 3)};
  OptimiseOptions options;
  options.attempts = 12;
  std::vector<double> fractions;
  // The callback records every fraction, so the test can check that reporting starts at 0 and ends
  // at 1.
  options.progress = [&](double f, const std::string&) { fractions.push_back(f); };
  const Optimised a = optimiseSheet(items, GangRoll{}, arts, options);
  const Optimised b = optimiseSheet(items, GangRoll{}, arts, options);
  // Both calls share the same options and therefore the same seed. Layouts and candidate lists
  // must match exactly, doubles included.
  EXPECT_EQ(a.layout, b.layout);
  EXPECT_EQ(a.report.candidates, b.report.candidates);
  ASSERT_EQ(a.report.candidates.size(), 3u);
  EXPECT_TRUE(a.report.comparable);
  EXPECT_FALSE(a.report.timedOut);
  // Candidates come in the order convencional, atual, otimizado, and the optimised entry carries
  // the chosen sheet's length. Here it must not exceed the conventional length, and the current
  // ink-based arrangement must be strictly shorter.
  EXPECT_LE(a.report.candidates[2].lengthMm, a.report.candidates[0].lengthMm);
  EXPECT_LT(a.report.candidates[1].lengthMm, a.report.candidates[0].lengthMm);
  EXPECT_EQ(fractions.front(), 0);
  EXPECT_EQ(fractions.back(), 1);
  const InkShapes shapes(arts);
  EXPECT_TRUE(checkSheet(a.layout.placements, items, GangRoll{}, &shapes).empty());
  options.cancelled = [] { return true; };
  // A cancel hook that always answers true makes the first cancellation check throw UserError,
  // before any layout is run.
  EXPECT_THROW((void)optimiseSheet(items, GangRoll{}, arts, options), UserError);
}

}  // namespace
}  // namespace kp
