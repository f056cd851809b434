/*
 * Turns one closed polygon of traced points into SVG path data appended to a string.
 * appendFittedOutline rotates the polygon to its leftmost point, picks vertices, fits a line to
 * each side and moves each vertex to where its neighbouring sides cross. It then collapses short
 * sides and turns each vertex into either a corner line end or one smoothing cubic. Finally it
 * refits runs of curves and folds tiny lines into the segment before them. Throughout, sides[i]
 * runs from v[i] to v[(i + 1) % m], and each step reads the previous one's output.
 */
#include "engine/vector/contour_fit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/vector/bezier_refit.h"
#include "engine/vector/svg_number.h"

namespace kp {
namespace {

constexpr NumberFormat kTraceNumber{2, false};

struct Line {
  Vec2 a, b;  // a point and a second point giving the direction
};

// One emitted command: a line to `to`, or, when `curve` is set, a cubic with controls c1 and c2
// ending at `to`.
struct Segment {
  bool curve = false;
  Vec2 c1, c2, to;
};

void appendPoint(std::string& d, Vec2 p) {
  appendNumber(d, p.x, kTraceNumber);
  d += ' ';
  appendNumber(d, p.y, kTraceNumber);
}

// Indices of the polygon points kept as vertices (points already rotated to start at index 0).
std::vector<size_t> selectVertices(std::span<const Vec2> q, size_t far, double epsilon) {
  const size_t n = q.size();
  std::vector<bool> keep(n, false);
  // Splits the closed polygon at point 0 and the farthest point, then splits each part at its
  // point farthest from the chord until no point lies more than epsilon away.
  keep[0] = keep[far] = true;
  std::vector<std::pair<size_t, size_t>> ranges{{0, far}, {far, n}};  // end index n stands for point 0
  while (!ranges.empty()) {
    const auto [a, b] = ranges.back();
    ranges.pop_back();
    // No interior point between a and b, so there is nothing to split.
    if (b - a < 2) continue;
    const Vec2 pa = q[a], pb = q[b % n];
    double best = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double dist = distanceToLine(q[i], pa, pb);
      if (dist > best) best = dist, at = i;
    }
    if (best > epsilon) {
      keep[at] = true;
      ranges.push_back({at, b});
      ranges.push_back({a, at});
    }
  }
  std::vector<size_t> v;
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) v.push_back(i);
  // Each round drops every vertex closer than epsilon / 2 to the line through its neighbours in
  // the round's starting list (0.3 with the default epsilon). It stops when nothing drops or fewer
  // than three would remain.
  for (int round = 0; round < 4 && v.size() > 3; ++round) {
    std::vector<size_t> kept;
    const size_t m = v.size();
    for (size_t i = 0; i < m; ++i)
      if (!(distanceToLine(q[v[i]], q[v[(i + m - 1) % m]], q[v[(i + 1) % m]]) < epsilon / 2)) kept.push_back(v[i]);
    if (kept.size() == m || kept.size() < 3) break;
    v = std::move(kept);
  }
  return v;
}

// The side from vertex index a to b (b may wrap): the principal axis through the interior points
// when there are at least three, else the chord.
Line fitSide(std::span<const Vec2> q, size_t a, size_t b) {
  const size_t n = q.size();
  // Counts interior points going forward with wrap, e.g. n = 10, a = 5, b = 2 gives 6 points: 6,
  // 7, 8, 9, 0, 1. The b == a test runs first because that case would underflow.
  const size_t count = (b + n - a) % n - 1;
  const Line chord{q[a], q[b]};
  if (b == a || count < 3) return chord;
  Vec2 mean{};
  for (size_t k = 1; k <= count; ++k) mean = mean + q[(a + k) % n];
  mean = mean * (1.0 / static_cast<double>(count));
  double sxx = 0, sxy = 0, syy = 0;
  for (size_t k = 1; k <= count; ++k) {
    const Vec2 d = q[(a + k) % n] - mean;
    sxx += d.x * d.x, sxy += d.x * d.y, syy += d.y * d.y;
  }
  // Principal eigenvector of the covariance, without trigonometry.
  const double half = (sxx - syy) / 2;
  // lambda is the larger eigenvalue of the covariance matrix. Both e1 and e2 solve for its
  // eigenvector, and the longer one is kept because one can vanish, e.g. when sxy is 0.
  const double lambda = (sxx + syy) / 2 + std::sqrt(half * half + sxy * sxy);
  const Vec2 e1{sxy, lambda - sxx}, e2{lambda - syy, sxy};
  const Vec2 axis = normalized(dot(e1, e1) >= dot(e2, e2) ? e1 : e2);
  if (axis == Vec2{}) return chord;
  // Projecting the first and last interior points keeps the line pointing from a towards b.
  const Vec2 first = mean + axis * dot(q[(a + 1) % n] - mean, axis);
  const Vec2 last = mean + axis * dot(q[(a + count) % n] - mean, axis);
  if (first == last) return chord;
  return {first, last};
}

std::optional<Vec2> intersect(const Line& l1, const Line& l2) {
  const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a;
  const double l1len = length(d1), l2len = length(d2);
  if (!(l1len > 0 && l2len > 0)) return std::nullopt;
  const double c = cross(d1, d2);
  // Rejects lines whose angle has a sine below 1e-6, where the crossing is undefined or very far
  // away.
  if (!(std::fabs(c) >= 0.000001 * l1len * l2len)) return std::nullopt;
  const double t = cross(l2.a - l1.a, d2) / c;
  return l1.a + d1 * t;
}

void mergeShortSides(std::vector<Vec2>& v, std::vector<Line>& sides, const TraceParams& p) {
  // Each round removes one vertex or returns, so four times the starting count bounds the loop.
  const size_t limit = 4 * v.size();
  for (size_t round = 0; round < limit && v.size() > 3; ++round) {
    const size_t m = v.size();
    size_t shortest = m;
    double shortestLength = p.minEdge;
    for (size_t i = 0; i < m; ++i) {
      const double l = distance(v[i], v[(i + 1) % m]);
      if (l < shortestLength) shortestLength = l, shortest = i;
    }
    if (shortest == m) return;
    const size_t i = shortest, next = (i + 1) % m;
    const Vec2 mid = lerp(v[i], v[next], 0.5);
    Vec2 merged = mid;
    // Uses the crossing of the sides before and after the short side, unless it lies more than
    // 2·minEdge from the midpoint.
    if (const auto x = intersect(sides[(i + m - 1) % m], sides[next]); x && distance(*x, mid) <= 2 * p.minEdge) merged = *x;
    v[i] = merged;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(next));
    sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(i));
    // When the last side was merged, v[0] was erased. Rotating sides left by one restores sides[k]
    // running from v[k] to v[k + 1].
    if (next == 0) std::rotate(sides.begin(), sides.begin() + 1, sides.end());
  }
}

// The emitted segments of the outline, starting at `start`.
struct Outline {
  Vec2 start;
  std::vector<Segment> segments;
};

Outline assemble(const std::vector<Vec2>& v, const TraceParams& p) {
  const size_t m = v.size();
  std::vector<double> sharpness(m);
  std::vector<bool> corner(m);
  for (size_t i = 0; i < m; ++i) {
    const Vec2 prev = v[(i + m - 1) % m], next = v[(i + 1) % m];
    // e is the vertex's distance from its neighbours' chord in source pixels. Sharpness is 0 up to
    // e = 1 and rises toward 4/3, e.g. e = 2 gives 0.667 and e = 4 gives 1.
    const double e = distanceToLine(v[i], prev, next) / p.unit;
    sharpness[i] = e > 1 ? (1 - 1 / e) / 0.75 : 0;
    corner[i] = sharpness[i] >= p.alphaMax && angleBetween(v[i] - prev, next - v[i]) >= p.minTurn;
  }
  struct Smooth {
    Vec2 start, c1, c2, end;
  };
  auto curveAt = [&](size_t i) {
    const size_t ip = (i + m - 1) % m, in = (i + 1) % m;
    const Vec2 vp = v[ip], vn = v[in], vv = v[i];
    const double lin = distance(vv, vp), lout = distance(vv, vn);
    // Sets how far along a side of length own the curve starts. Next to a corner it may use the
    // whole side, next to a smooth vertex only half, and at most 0.75 of the other side. For
    // example, own 10, other 2 and a smooth neighbour give 1.5.
    auto reach = [&](double own, double other, bool cornerNeighbour) {
      if (cornerNeighbour) return own <= 2 * other ? own : 0.75 * other;
      return own <= 3 * other ? own / 2 : 0.75 * other;
    };
    const double s1 = reach(lin, lout, corner[ip]), s2 = reach(lout, lin, corner[in]);
    const Vec2 start = lin > 0 ? vv + (vp - vv) * (s1 / lin) : vv;
    const Vec2 end = lout > 0 ? vv + (vn - vv) * (s2 / lout) : vv;
    // Controls move from the curve ends toward the vertex by this fraction, so sharper vertices
    // bend tighter.
    const double f = std::clamp(sharpness[i], 0.55, 1.0);
    return Smooth{start, start + (vv - start) * f, end + (vv - end) * f, end};
  };
  const double minStep = 0.75 * p.unit;
  Outline out;
  Vec2 current;
  auto lineTo = [&](Vec2 to) {
    // Steps no longer than 0.75 source pixels are dropped, leaving current unchanged.
    if (distance(current, to) > minStep) {
      out.segments.push_back({false, {}, {}, to});
      current = to;
    }
  };
  auto visit = [&](size_t i) {
    if (corner[i]) return lineTo(v[i]);
    const Smooth s = curveAt(i);
    lineTo(s.start);
    out.segments.push_back({true, s.c1, s.c2, s.end});
    current = s.end;
  };
  const auto firstCorner = std::find(corner.begin(), corner.end(), true);
  // With a corner, the outline starts there and Z closes back to it. Without one, it starts at
  // vertex 0's curve and adds a line back unless that step is too short.
  if (firstCorner != corner.end()) {
    const auto k = static_cast<size_t>(firstCorner - corner.begin());
    out.start = current = v[k];
    for (size_t j = 1; j < m; ++j) visit((k + j) % m);
  } else {
    out.start = current = curveAt(0).start;
    for (size_t i = 0; i < m; ++i) visit(i);
    lineTo(out.start);
  }
  return out;
}

// Replaces runs of two or more consecutive curves by a refit when it needs fewer curves.
void mergeCurveRuns(Outline& o, const TraceParams& p) {
  std::vector<Segment> merged;
  Vec2 current = o.start;
  size_t i = 0;
  const auto& s = o.segments;
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && s[j].curve) ++j;
    // A lone curve or any line is copied as is. end = i + 1 covers a line, where j stays at i.
    if (j - i < 2) {
      const size_t end = std::max(j, i + 1);
      for (size_t k = i; k < end; ++k) {
        merged.push_back(s[k]);
        current = s[k].to;
      }
      i = end;
      continue;
    }
    std::vector<Vec2> samples{current};
    Vec2 from = current;
    for (size_t k = i; k < j; ++k) {
      // Six samples per curve after the run's start, so k curves give 6k + 1 samples.
      for (int step = 1; step <= 6; ++step) samples.push_back(bezierPoint(from, s[k].c1, s[k].c2, s[k].to, step / 6.0));
      from = s[k].to;
    }
    const Vec2 t0 = normalized(s[i].c1 - current), t1 = normalized(s[j - 1].c2 - s[j - 1].to);
    std::vector<Cubic> refit;
    if (!(t0 == Vec2{}) && !(t1 == Vec2{})) refit = refitCubics(samples, t0, t1, p.mergeTol * p.mergeTol);
    // Kept only when strictly fewer curves result, e.g. a run of 4 must refit to at most 3.
    if (!refit.empty() && refit.size() < j - i) {
      for (const Cubic& c : refit) merged.push_back({true, c.c1, c.c2, c.p3});
    } else {
      merged.insert(merged.end(), s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(j));
    }
    current = s[j - 1].to;
    i = j;
  }
  o.segments = std::move(merged);
}

void absorbShortLines(Outline& o, const TraceParams& p) {
  std::vector<Segment> kept;
  for (const Segment& s : o.segments) {
    // A line ending closer than 0.6·minEdge (1.44 by default) to the previous end moves that end
    // instead; a curve keeps its controls. The first segment is never absorbed.
    if (!s.curve && !kept.empty() && distance(kept.back().to, s.to) < 0.6 * p.minEdge) {
      kept.back().to = s.to;
      continue;
    }
    kept.push_back(s);
  }
  o.segments = std::move(kept);
}

}  // namespace

void appendFittedOutline(std::string& d, std::span<const Vec2> points, const TraceParams& params) {
  const size_t n = points.size();
  size_t first = 0;
  // Starts at the smallest x, the first such point on ties.
  for (size_t i = 1; i < n; ++i)
    if (points[i].x < points[first].x) first = i;
  std::vector<Vec2> q(n);
  for (size_t i = 0; i < n; ++i) q[i] = points[(first + i) % n];
  size_t far = 0;
  double farDistance = 0;
  for (size_t i = 1; i < n; ++i)
    if (const double dd = distanceSquared(q[i], q[0]); dd > farDistance) farDistance = dd, far = i;
  // far stays 0 only when every point equals q[0].
  const std::vector<size_t> vi = far == 0 ? std::vector<size_t>{0} : selectVertices(q, far, params.epsilon);
  // With fewer than three vertices, the points are written unchanged as straight lines.
  if (vi.size() < 3) {
    d += 'M';
    appendPoint(d, q[0]);
    for (size_t i = 1; i < n; ++i) {
      d += 'L';
      appendPoint(d, q[i]);
    }
    d += 'Z';
    return;
  }
  const size_t m = vi.size();
  std::vector<Line> sides(m);
  for (size_t i = 0; i < m; ++i) sides[i] = fitSide(q, vi[i], vi[(i + 1) % m]);
  std::vector<Vec2> v(m);
  for (size_t i = 0; i < m; ++i) {
    v[i] = q[vi[i]];
    // A vertex moves only when the crossing is within 1.5 source pixels, so near-parallel sides
    // keep the traced point.
    if (const auto x = intersect(sides[(i + m - 1) % m], sides[i]); x && distance(*x, v[i]) <= 1.5 * params.unit) v[i] = *x;
  }
  mergeShortSides(v, sides, params);
  Outline outline = assemble(v, params);
  mergeCurveRuns(outline, params);
  absorbShortLines(outline, params);
  d += 'M';
  appendPoint(d, outline.start);
  for (const Segment& s : outline.segments) {
    if (s.curve) {
      d += 'C';
      appendPoint(d, s.c1);
      d += ' ';
      appendPoint(d, s.c2);
      d += ' ';
    } else {
      d += 'L';
    }
    appendPoint(d, s.to);
  }
  d += 'Z';
}

}  // namespace kp
