/*
 * Tests for parsing path data and writing it back, for arc conversion and refusal messages, and
 * for the path_edit node operations applied to parsed paths, each checked through written path
 * data or exact coordinates.
 */
#include "engine/vector/editable_path.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/vector/path_edit.h"

namespace kp {
namespace {

// Returns the refusal text, or an empty string when the data parses.
std::string failureOf(const std::string& d) {
  try {
    (void)parsePathData(d);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

TEST(EditablePath, ParsesAndWritesBack) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Each case parses `in` and must write exactly `out`, covering relative moveto chains, H and V,
  // reflected S and T, packed numbers, a command after Z, degenerate arcs and the implied closing
  // line.
  const Case cases[] = {
      {"M0 0 L10 0 L10 10 Z", "M0 0L10 0L10 10Z"},
      {"M0 0 Q5 10 10 0", "M0 0C3.333 6.667 6.667 6.667 10 0"},
      {"m1 1 2 0 0 2z", "M1 1L3 1L3 3Z"},
      {"M0 0 H5 V5 h-5 z M10 10 l1 1", "M0 0L5 0L5 5L0 5ZM10 10L11 11"},
      {"M0 0C1 1 2 1 3 0S5 -1 6 0", "M0 0C1 1 2 1 3 0C4 -1 5 -1 6 0"},
      {"M0 0Q1 1 2 0T4 0", "M0 0C0.667 0.667 1.333 0.667 2 0C2.667 -0.667 3.333 -0.667 4 0"},
      {"M0 0 L1-2.5.5.5", "M0 0L1 -2.5L0.5 0.5"},
      {"M0 0 L 5 0 Z L 0 5", "M0 0L5 0ZM0 0L0 5"},
      {"M0 0A5 5 0 0 0 0 0", "M0 0"},
      {"M0 0A0 5 0 0 0 3 4", "M0 0L3 4"},
      {"M0 0 L10 0 L0 0Z", "M0 0L10 0Z"},  // the closing line is implied
  };
  for (const Case& c : cases) EXPECT_EQ(writePathData(parsePathData(c.in)), c.out) << c.in;
  const EditablePath triangle = parsePathData("M0 0 L10 0 L10 10 Z");
  ASSERT_EQ(triangle.subpaths.size(), 1u);
  EXPECT_TRUE(triangle.subpaths[0].closed);
  // The closed triangle has three nodes because its closing segment returns to the start and adds
  // no node.
  EXPECT_EQ(nodeCount(triangle.subpaths[0]), 3);
}

TEST(EditablePath, FullCircleOfTwoArcsIsFourCubics) {
  // Each large half-circle arc is split into two quarter cubics, giving four segments; every
  // endpoint lies on the circle.
  const EditablePath p = parsePathData("M0 10A10 10 0 1 0 20 10A10 10 0 1 0 0 10Z");
  ASSERT_EQ(p.subpaths.size(), 1u);
  EXPECT_EQ(p.arcsConverted, 2);
  EXPECT_EQ(p.subpaths[0].segments.size(), 4u);
  for (const PathSegment& s : p.subpaths[0].segments) {
    EXPECT_TRUE(s.curve);
    // At t = 1 a cubic equals its end point whatever its control points, so only `to` is tested
    // here.
    EXPECT_NEAR(distance(bezierPoint({}, {}, {}, s.to, 1), {10, 10}), 10, 1e-9);
  }
  EXPECT_EQ(p.subpaths[0].segments.back().to, (Vec2{0, 10}));
  // The arcs' midpoints lie on the circle within the cubic approximation's error.
  Vec2 from = p.subpaths[0].start;
  for (const PathSegment& s : p.subpaths[0].segments) {
    // Radius 10 allows the midpoint error of a quarter-circle cubic to stay under 0.003.
    EXPECT_NEAR(distance(bezierPoint(from, s.c1, s.c2, s.to, 0.5), {10, 10}), 10, 0.003);
    from = s.to;
  }
  // Radii too small for the chord are scaled up: a half circle.
  const EditablePath half = parsePathData("M0 0A1 1 0 0 1 10 0");
  EXPECT_EQ(half.subpaths[0].segments.size(), 2u);
  EXPECT_NEAR(half.subpaths[0].segments[0].to.y, -5, 1e-9);
}

TEST(EditablePath, RefusalTexts) {
  EXPECT_EQ(failureOf("L0 0"), "O caminho não começa com M.");
  EXPECT_EQ(failureOf(""), "O caminho não começa com M.");
  // Z takes no numbers, so "5" fails as a command; the excerpt is the 12 characters from there.
  EXPECT_EQ(failureOf("M0 0Z 5 5 L1 1 L2 2"), "Sintaxe inválida perto de \xE2\x80\x9C" "5 5 L1 1 L2 \xE2\x80\x9D.");
  EXPECT_EQ(failureOf("M0 0 L"), "Faltam números para \xE2\x80\x9CL\xE2\x80\x9D.");
  EXPECT_EQ(failureOf("M0 0 C1 2 3"), "Comando \xE2\x80\x9C" "C\xE2\x80\x9D incompleto.");
  EXPECT_EQ(failureOf("M0 0 L1 1 2"), "Comando \xE2\x80\x9CL\xE2\x80\x9D incompleto.");
  // A flag of 2 is not 0 or 1, and since it is not the first argument the message is "incomplete".
  EXPECT_EQ(failureOf("M0 0 A1 1 0 2 0 5 5"), "Comando \xE2\x80\x9C" "A\xE2\x80\x9D incompleto.");
  // 1e999 cannot be read as a finite number, so it counts as a missing first argument.
  EXPECT_EQ(failureOf("M0 0 L1e999 0"), "Faltam números para \xE2\x80\x9CL\xE2\x80\x9D.");
}

TEST(PathEdit, NodeKindsAndHandles) {
  const EditablePath p = parsePathData("M0 0C0 5 5 10 10 10C15 10 20 5 20 0C20 -8 15 -8 10 -8");
  EXPECT_EQ(nodeKind(p, {0, 0}), NodeKind::corner);
  EXPECT_EQ(nodeKind(p, {0, 1}), NodeKind::symmetric);
  EXPECT_EQ(nodeKind(p, {0, 2}), NodeKind::smooth);
  // A symmetric move mirrors the other handle about node (10,10): out (18,10) puts the in-handle
  // at (2,10).
  const EditablePath moved = moveHandle(p, {0, 1}, HandleSide::out, {18, 10}, NodeKind::symmetric);
  EXPECT_EQ(moved.subpaths[0].segments[1].c1, (Vec2{18, 10}));
  EXPECT_EQ(moved.subpaths[0].segments[0].c2, (Vec2{2, 10}));
  // Smooth keeps the in-handle's length of 5 but turns it opposite the new out direction, from
  // (5,10) to (10,5).
  const EditablePath smooth = moveHandle(p, {0, 1}, HandleSide::out, {10, 13}, NodeKind::smooth);
  EXPECT_NEAR(smooth.subpaths[0].segments[0].c2.x, 10, 1e-12);
  EXPECT_NEAR(smooth.subpaths[0].segments[0].c2.y, 5, 1e-12);
  const EditablePath corner = moveHandle(p, {0, 1}, HandleSide::out, {10, 13}, NodeKind::corner);
  EXPECT_EQ(corner.subpaths[0].segments[0].c2, p.subpaths[0].segments[0].c2);
  // Moving node (10,10) to (11,12) shifts both of its handles by (1,2).
  const EditablePath shifted = moveNode(p, {0, 1}, {11, 12});
  EXPECT_EQ(shifted.subpaths[0].segments[0].c2, (Vec2{6, 12}));
  EXPECT_EQ(shifted.subpaths[0].segments[1].c1, (Vec2{16, 12}));
  // Three segments of an open subpath give nodes 0..3, so node 4 throws.
  EXPECT_THROW((void)nodePosition(p, {0, 4}), UserError);
}

TEST(PathEdit, SetNodeKindSplitAndNearest) {
  const EditablePath square = parsePathData("M0 0L10 0L10 10L0 10Z");
  const EditablePath s = setNodeKind(square, {0, 1}, NodeKind::symmetric);
  EXPECT_EQ(nodeKind(s, {0, 1}), NodeKind::symmetric);
  EXPECT_TRUE(s.subpaths[0].segments[0].curve);
  EXPECT_EQ(setNodeKind(square, {0, 1}, NodeKind::corner), square);
  EXPECT_EQ(setNodeKind(parsePathData("M0 0L5 5"), {0, 0}, NodeKind::smooth), parsePathData("M0 0L5 5"));
  // Splitting one segment of the four-node square adds exactly one node.
  const EditablePath split = splitSegment(s, 0, 0, 0.5);
  EXPECT_EQ(nodeCount(split.subpaths[0]), 5);
  EXPECT_NEAR(distance(nearestPoint(split, nodePosition(split, {0, 1})).point, nodePosition(split, {0, 1})), 0, 1e-3);
  const NearestPoint n = nearestPoint(square, {5, -3});
  EXPECT_EQ(n.segment, 0);
  EXPECT_NEAR(n.t, 0.5, 1e-12);
  EXPECT_NEAR(n.distance, 3, 1e-12);
  const EditablePath circle = parsePathData("M0 10A10 10 0 1 0 20 10A10 10 0 1 0 0 10Z");
  EXPECT_NEAR(nearestPoint(circle, {10, 30}).distance, 10, 0.003);
}

TEST(PathEdit, DeleteNode) {
  EXPECT_THROW((void)deleteNode(parsePathData("M0 0L10 0L10 10Z"), {0, 1}), UserError);
  try {
    (void)deleteNode(parsePathData("M0 0L10 0L10 10Z"), {0, 1});
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Um contorno fechado precisa de pelo menos 3 nós. Para tirar a forma, use Excluir objeto.");
  }
  try {
    (void)deleteNode(parsePathData("M0 0L10 0"), {0, 0});
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Este trecho aberto tem só 2 nós: excluir um apagaria o trecho. Para tirar a forma, use Excluir objeto.");
  }
  // Deleting node 2 of the square selects node 1, the one before it.
  const NodeDeletion square = deleteNode(parsePathData("M0 0L10 0L10 10L0 10Z"), {0, 2});
  EXPECT_EQ(writePathData(square.path), "M0 0L10 0L0 10Z");
  EXPECT_EQ(square.selection, (NodeRef{0, 1}));
  const NodeDeletion first = deleteNode(parsePathData("M0 0L10 0L10 10L0 10Z"), {0, 0});
  EXPECT_EQ(writePathData(first.path), "M10 0L10 10L0 10Z");
  const NodeDeletion open = deleteNode(parsePathData("M0 0L10 0L10 10"), {0, 2});
  EXPECT_EQ(writePathData(open.path), "M0 0L10 0");
  EXPECT_EQ(open.selection, (NodeRef{0, 1}));
  EXPECT_EQ(writePathData(deleteNode(parsePathData("M0 0L10 0L10 10"), {0, 0}).path), "M10 0L10 10");
  const NodeDeletion curve = deleteNode(parsePathData("M0 0C0 5 5 10 10 10C15 10 20 5 20 0"), {0, 1});
  // Removing the middle node merges its two cubics into one that runs straight from (0,0) to
  // (20,0).
  EXPECT_EQ(writePathData(curve.path), "M0 0C0 6.667 20 6.667 20 0");
}

TEST(PathEdit, SamplesOfUnparsedData) {
  // Sampling works on raw data without parsing it into an EditablePath; both the sample count and
  // total are checked.
  const PathSamples s = samplePathData("M0 0 L0 0 l5 0 h1 v1 Q1 1 2 2 z", 4);
  ASSERT_EQ(s.points.size(), 4u);
  EXPECT_EQ(s.total, 6);
  EXPECT_EQ(s.points[1], (Vec2{5, 0}));
  EXPECT_EQ(s.points[3], (Vec2{6, 1}));
}

}  // namespace
}  // namespace kp
