/*
 * Implements the editor's node operations on an EditablePath, where each subpath has a start point
 * and segments that are lines or cubics ending at their `to`. Node 0 is the start and node i the
 * end of segment i-1. A closed subpath has as many nodes as segments, its last segment ending at
 * the start. locate turns a NodeRef into the indices of its incoming and outgoing segments, and
 * the editing calls return a changed copy, leaving the input untouched. samplePathData works on
 * raw tokens instead, for data the parser refused.
 */
#include "engine/vector/path_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/vector/path_tokens.h"

namespace kp {
namespace {

// Handle and tangent lengths below this count as zero.
constexpr double kTiny = 0.000000001;

// Index bookkeeping of one node: its subpath, the incoming and outgoing segments (-1 when none).
struct NodeAt {
  int32_t s, i, in, out;
};

// Throws UserError for a subpath or node out of range. Example: a closed subpath with 4 segments,
// node 0, gives in 3 (the closing segment) and out 0; an open one with 3 segments, node 3, gives
// in 2 and out -1.
NodeAt locate(const EditablePath& path, NodeRef n) {
  if (n.subpath < 0 || n.subpath >= static_cast<int32_t>(path.subpaths.size())) throw UserError("Nó inexistente.");
  const Subpath& s = path.subpaths[n.subpath];
  const int32_t count = nodeCount(s), segs = static_cast<int32_t>(s.segments.size());
  if (n.node < 0 || n.node >= count) throw UserError("Nó inexistente.");
  const int32_t in = n.node > 0 ? n.node - 1 : (s.closed ? segs - 1 : -1);
  const int32_t out = n.node < segs ? n.node : -1;
  return {n.subpath, n.node, in, out};
}

Vec2 positionOf(const Subpath& s, int32_t node) { return node == 0 ? s.start : s.segments[node - 1].to; }

// Moving node 0 of a closed subpath also moves the end of its last segment, which is the same
// point.
void setPosition(Subpath& s, int32_t node, Vec2 p) {
  if (node == 0) {
    s.start = p;
    if (s.closed && !s.segments.empty()) s.segments.back().to = p;
  } else {
    s.segments[node - 1].to = p;
    if (s.closed && node == static_cast<int32_t>(s.segments.size())) s.start = p;
  }
}

// The segment's start point.
Vec2 segmentStart(const Subpath& s, int32_t seg) { return seg == 0 ? s.start : s.segments[seg - 1].to; }

}  // namespace

// The return after the switch gives corner for a value outside the enum.
const char* nodeKindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::corner: return "corner";
    case NodeKind::smooth: return "smooth";
    case NodeKind::symmetric: return "symmetric";
  }
  return "corner";
}

// Unknown names give nothing rather than a default.
std::optional<NodeKind> parseNodeKind(std::string_view name) {
  if (name == "corner") return NodeKind::corner;
  if (name == "smooth") return NodeKind::smooth;
  if (name == "symmetric") return NodeKind::symmetric;
  return std::nullopt;
}

int32_t nodeCount(const Subpath& s) {
  const auto segs = static_cast<int32_t>(s.segments.size());
  return s.closed ? segs : segs + 1;
}

Vec2 nodePosition(const EditablePath& path, NodeRef n) {
  const NodeAt at = locate(path, n);
  return positionOf(path.subpaths[at.s], at.i);
}

// A node is smooth or symmetric only when both adjacent segments are curves with non-zero handles
// pointing in opposite directions, that is unit cross at most 0.02 and dot at most -0.98. It is
// symmetric when the lengths differ by at most 1% of the longer one. Example: handles (-3,0) and
// (3.02,0) have dot -1 and differ by 0.02 <= 0.0302, so symmetric.
NodeKind nodeKind(const EditablePath& path, NodeRef n) {
  const NodeAt at = locate(path, n);
  const Subpath& s = path.subpaths[at.s];
  if (at.in < 0 || at.out < 0 || !s.segments[at.in].curve || !s.segments[at.out].curve) return NodeKind::corner;
  const Vec2 node = positionOf(s, at.i);
  const Vec2 hin = s.segments[at.in].c2 - node, hout = s.segments[at.out].c1 - node;
  const double lin = length(hin), lout = length(hout);
  if (lin < kTiny || lout < kTiny) return NodeKind::corner;
  const Vec2 a = hin * (1 / lin), b = hout * (1 / lout);
  if (std::fabs(cross(a, b)) > 0.02 || dot(a, b) > -0.98) return NodeKind::corner;
  return std::fabs(lin - lout) <= 0.01 * std::max(lin, lout) ? NodeKind::symmetric : NodeKind::smooth;
}

// Handles attached to the node move by the same shift, so the curve shape around the node is kept;
// line segments have no handles to move.
EditablePath moveNode(const EditablePath& path, NodeRef n, Vec2 to) {
  const NodeAt at = locate(path, n);
  EditablePath out = path;
  Subpath& s = out.subpaths[at.s];
  const Vec2 shift = to - positionOf(s, at.i);
  setPosition(s, at.i, to);
  if (at.in >= 0 && s.segments[at.in].curve) s.segments[at.in].c2 = s.segments[at.in].c2 + shift;
  if (at.out >= 0 && s.segments[at.out].curve) s.segments[at.out].c1 = s.segments[at.out].c1 + shift;
  return out;
}

// Sets c2 of the incoming or c1 of the outgoing segment, and returns the input when that side is
// not a curve. Unless kind is corner, the opposite handle is turned to point straight away from
// the new one: symmetric copies the new length, smooth keeps its own. Example: node (0,0), new
// handle (2,0): symmetric puts the other at (-2,0); smooth with the other at (0,5) moves it to
// (-5,0). A handle dropped onto the node leaves the other as it was.
EditablePath moveHandle(const EditablePath& path, NodeRef n, HandleSide side, Vec2 to, NodeKind kind) {
  const NodeAt at = locate(path, n);
  EditablePath out = path;
  Subpath& s = out.subpaths[at.s];
  const int32_t own = side == HandleSide::in ? at.in : at.out, other = side == HandleSide::in ? at.out : at.in;
  if (own < 0 || !s.segments[own].curve) return path;
  (side == HandleSide::in ? s.segments[own].c2 : s.segments[own].c1) = to;
  if (other < 0 || !s.segments[other].curve || kind == NodeKind::corner) return out;
  const Vec2 node = positionOf(s, at.i);
  Vec2& opposite = side == HandleSide::in ? s.segments[other].c1 : s.segments[other].c2;
  const Vec2 dir = normalized(node - to);
  if (dir == Vec2{}) return out;
  const double len = kind == NodeKind::symmetric ? distance(to, node) : distance(opposite, node);
  opposite = node + dir * len;
  return out;
}

// Returns the path as is for corner, and for end nodes of open subpaths. Otherwise both adjacent
// segments become curves: a line gets controls at its thirds, so its shape is kept. A missing
// handle becomes a third of the way toward the neighbouring node. Both handles are then aligned on
// one tangent: the difference of their unit directions, or the chord from the previous to the next
// node when that cancels. symmetric gives both the mean length, e.g. 2 and 4 become 3.
EditablePath setNodeKind(const EditablePath& path, NodeRef n, NodeKind kind) {
  const NodeAt at = locate(path, n);
  if (kind == NodeKind::corner || at.in < 0 || at.out < 0) return path;
  EditablePath out = path;
  Subpath& s = out.subpaths[at.s];
  const Vec2 node = positionOf(s, at.i);
  const Vec2 prev = segmentStart(s, at.in), next = s.segments[at.out].to;
  for (int32_t seg : {at.in, at.out}) {
    PathSegment& g = s.segments[seg];
    if (!g.curve) {
      const Vec2 from = segmentStart(s, seg);
      g = {true, lerp(from, g.to, 1.0 / 3), lerp(from, g.to, 2.0 / 3), g.to};
    }
  }
  PathSegment& in = s.segments[at.in];
  PathSegment& outSeg = s.segments[at.out];
  Vec2 hin = in.c2 - node, hout = outSeg.c1 - node;
  if (length(hin) < kTiny) hin = (prev - node) * (1.0 / 3);
  if (length(hout) < kTiny) hout = (next - node) * (1.0 / 3);
  Vec2 tangent = normalized(hout) - normalized(hin);
  if (length(tangent) < kTiny) tangent = next - prev;
  tangent = normalized(tangent);
  double lin = length(hin), lout = length(hout);
  if (kind == NodeKind::symmetric) lin = lout = (lin + lout) / 2;
  in.c2 = node - tangent * lin;
  outSeg.c1 = node + tangent * lout;
  return out;
}

// Throws UserError for a bad index; t is kept in [0.001, 0.999] so neither half is empty. A line
// splits at its lerp point, and a curve by de Casteljau into two cubics tracing the original. The
// first half is inserted before the second, so the new node has index segment + 1.
EditablePath splitSegment(const EditablePath& path, int32_t subpath, int32_t segment, double t) {
  if (subpath < 0 || subpath >= static_cast<int32_t>(path.subpaths.size()) || segment < 0 ||
      segment >= static_cast<int32_t>(path.subpaths[subpath].segments.size()))
    throw UserError("Nó inexistente.");
  t = std::clamp(t, 0.001, 0.999);
  EditablePath out = path;
  Subpath& s = out.subpaths[subpath];
  const PathSegment g = s.segments[segment];
  const Vec2 p0 = segmentStart(s, segment);
  PathSegment first, second;
  if (!g.curve) {
    first = {false, {}, {}, lerp(p0, g.to, t)};
    second = g;
  } else {
    const Vec2 a = lerp(p0, g.c1, t), b = lerp(g.c1, g.c2, t), c = lerp(g.c2, g.to, t);
    const Vec2 ab = lerp(a, b, t), bc = lerp(b, c, t), mid = lerp(ab, bc, t);
    first = {true, a, ab, mid};
    second = {true, bc, c, g.to};
  }
  s.segments[segment] = second;
  s.segments.insert(s.segments.begin() + segment, first);
  return out;
}

// Refuses with UserError when an open subpath would drop below two nodes or a closed one below
// three. Removing an open end drops its segment. For an inner node, the two segments become one:
// two lines stay a line; otherwise the result is a cubic whose handles keep the outer handle
// directions (or point toward the removed node), each a third of the chord long, e.g. 2 for p
// (0,0) and next (6,0).
NodeDeletion deleteNode(const EditablePath& path, NodeRef n) {
  const NodeAt at = locate(path, n);
  const Subpath& original = path.subpaths[at.s];
  const int32_t count = nodeCount(original);
  if (!original.closed && count <= 2)
    throw UserError("Este trecho aberto tem só 2 nós: excluir um apagaria o trecho. Para tirar a forma, use Excluir objeto.");
  if (original.closed && count <= 3)
    throw UserError("Um contorno fechado precisa de pelo menos 3 nós. Para tirar a forma, use Excluir objeto.");
  // The selection starts at node 0 of the subpath, which is what a deleted first node of an open
  // subpath keeps.
  NodeDeletion result{path, {at.s, 0}};
  Subpath& s = result.path.subpaths[at.s];
  if (!s.closed && at.i == 0) {
    s.start = s.segments.front().to;
    s.segments.erase(s.segments.begin());
    return result;
  }
  if (!s.closed && at.i == count - 1) {
    s.segments.pop_back();
    result.selection.node = count - 2;
    return result;
  }
  int32_t node = at.i;
  if (s.closed && node == 0) {
    // Rotate so the node to delete is the last one: segment 0 moves to the end.
    s.start = s.segments.front().to;
    std::rotate(s.segments.begin(), s.segments.begin() + 1, s.segments.end());
    // After the rotation the old node 0 is the end of the last segment, so the inner-node merge
    // below applies with in count-2 and out count-1.
    node = count - 1;
  }
  const int32_t in = node - 1, out = node;
  const Vec2 removed = s.segments[in].to;
  const Vec2 p = segmentStart(s, in), next = s.segments[out].to;
  const PathSegment a = s.segments[in], b = s.segments[out];
  PathSegment merged;
  if (!a.curve && !b.curve) {
    merged = {false, {}, {}, next};
  } else {
    const double third = distance(next, p) / 3;
    const Vec2 d1 = normalized(a.curve && distance(a.c1, p) > 0 ? a.c1 - p : removed - p);
    const Vec2 d2 = normalized(b.curve && distance(b.c2, next) > 0 ? b.c2 - next : removed - next);
    merged = {true, p + d1 * third, next + d2 * third, next};
  }
  s.segments[in] = merged;
  s.segments.erase(s.segments.begin() + out);
  if (s.closed && out == static_cast<int32_t>(s.segments.size())) s.segments.back().to = s.start;
  // The node before the deleted one is selected.
  result.selection.node = node - 1;
  return result;
}

// Checks every segment. A line projects p and clamps t to [0,1]. A curve samples 17 points at
// steps of 1/16, then narrows the bracket around the best sample with 24 rounds of ternary search.
// The closest segment wins, the first one on ties; a path with no segments keeps subpath and
// segment -1 and gets distance 0.
NearestPoint nearestPoint(const EditablePath& path, Vec2 p) {
  NearestPoint best;
  best.distance = -1;
  for (size_t si = 0; si < path.subpaths.size(); ++si) {
    const Subpath& s = path.subpaths[si];
    for (size_t gi = 0; gi < s.segments.size(); ++gi) {
      const PathSegment& g = s.segments[gi];
      const Vec2 p0 = segmentStart(s, static_cast<int32_t>(gi));
      double t = 0;
      if (!g.curve) {
        const Vec2 d = g.to - p0;
        const double l2 = dot(d, d);
        t = l2 > 0 ? std::clamp(dot(p - p0, d) / l2, 0.0, 1.0) : 0;
      } else {
        auto dist = [&](double u) { return distanceSquared(bezierPoint(p0, g.c1, g.c2, g.to, u), p); };
        int bestSample = 0;
        for (int k = 1; k <= 16; ++k)
          if (dist(k / 16.0) < dist(bestSample / 16.0)) bestSample = k;
        double lo = std::max(0.0, (bestSample - 1) / 16.0), hi = std::min(1.0, (bestSample + 1) / 16.0);
        for (int round = 0; round < 24; ++round) {
          const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
          if (dist(m1) < dist(m2)) hi = m2;
          else lo = m1;
        }
        t = (lo + hi) / 2;
      }
      const Vec2 q = g.curve ? bezierPoint(p0, g.c1, g.c2, g.to, t) : lerp(p0, g.to, t);
      const double d = distance(q, p);
      if (best.distance < 0 || d < best.distance)
        best = {static_cast<int32_t>(si), static_cast<int32_t>(gi), t, q, d};
    }
  }
  if (best.distance < 0) best.distance = 0;
  return best;
}

// Collects the end point of each complete argument group and the last move point at each z,
// following relative offsets from the current point; control points are skipped. Unreadable data
// gives no points. Only the first maxPoints points are stored, but total counts them all.
PathSamples samplePathData(std::string_view d, int64_t maxPoints) {
  PathSamples out;
  const auto tokens = tokenizePath(d);
  if (!tokens) return out;
  Vec2 current, start, last;
  bool any = false;
  auto add = [&](Vec2 p) {
    current = p;
    // A point equal to the previous one is not counted, though it still becomes the current point.
    if (any && last == p) return;
    any = true;
    last = p;
    ++out.total;
    if (static_cast<int64_t>(out.points.size()) < maxPoints) out.points.push_back(p);
  };
  size_t i = 0;
  while (i < tokens->size()) {
    const char c = (*tokens)[i++].command;
    std::vector<double> a;
    while (i < tokens->size() && (*tokens)[i].command == 0) a.push_back((*tokens)[i++].value);
    // Numbers before the first command have no command and are skipped.
    if (c == 0) continue;
    const char k = static_cast<char>(c | 0x20);
    const bool rel = c >= 'a';
    if (k == 'z') {
      add(start);
      continue;
    }
    const auto n = static_cast<size_t>(argumentsPerGroup(c));
    for (size_t g = 0; g + n <= a.size(); g += n) {
      const Vec2 base = rel ? current : Vec2{};
      Vec2 p;
      if (k == 'h') p = {a[g] + base.x, current.y};
      else if (k == 'v') p = {current.x, a[g] + base.y};
      else p = Vec2{a[g + n - 2], a[g + n - 1]} + base;
      // Only the first pair of an m or M sets the point z returns to.
      if (k == 'm' && g == 0) start = p;
      add(p);
    }
  }
  return out;
}

}  // namespace kp
