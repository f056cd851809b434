/*
 * Fits a polyline with a chain of cubic Béziers in two phases. Long pieces that turn sharply are
 * first halved. Each piece is then fitted by least squares with fixed end tangents, refined by
 * reparameterisation, and split at its worst point until the error is within tolerance. Both
 * phases pop the left part before the right, so the curves come out in point order, each starting
 * where the previous one ends.
 */
#include "engine/vector/bezier_refit.h"

#include <algorithm>

namespace kp {
namespace {

struct Range {
  size_t first, last;  // indices into the points, last > first
  Vec2 t0, t1;
  int32_t depth;
};

struct Fit {
  Cubic curve;
  double error = 0;
  size_t splitAt = 0;
};

// Chord-length parameters: points (0,0), (3,0), (3,4) give 0, 3/7, 1; if all points coincide,
// every parameter is 0.
std::vector<double> chordParameters(std::span<const Vec2> p) {
  std::vector<double> u(p.size(), 0.0);
  for (size_t i = 1; i < p.size(); ++i) u[i] = u[i - 1] + distance(p[i], p[i - 1]);
  const double total = u.back();
  for (double& v : u) v = total > 0 ? v / total : 0;
  return u;
}

// Solves the 2×2 normal equations for the two handle lengths along the fixed tangents by Cramer's
// rule; a zero determinant leaves both at 0, which the check below replaces when the chord is not
// zero.
Cubic generateBezier(std::span<const Vec2> p, const std::vector<double>& u, Vec2 t0, Vec2 t1) {
  const Vec2 first = p.front(), last = p.back();
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const double t = u[i], s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const Vec2 a0 = t0 * b1, a1 = t1 * b2;
    c00 += dot(a0, a0);
    c01 += dot(a0, a1);
    c11 += dot(a1, a1);
    const Vec2 tmp = p[i] - (first * (b0 + b1) + last * (b2 + b3));
    x0 += dot(a0, tmp);
    x1 += dot(a1, tmp);
  }
  const double det = c00 * c11 - c01 * c01;
  double alphaL = 0, alphaR = 0;
  if (det != 0) {
    alphaL = (x0 * c11 - x1 * c01) / det;
    alphaR = (c00 * x1 - c01 * x0) / det;
  }
  const double chord = distance(first, last);
  // If either length is under 0.001 or over 3 chords, both fall back to a third of the chord, so
  // chord 9 gives handles of 3.
  if (alphaL < 0.001 * chord || alphaR < 0.001 * chord || alphaL > 3 * chord || alphaR > 3 * chord)
    alphaL = alphaR = chord / 3;
  return {first, first + t0 * alphaL, last + t1 * alphaR, last};
}

Fit measure(std::span<const Vec2> p, const std::vector<double>& u, const Cubic& c) {
  // Error is the largest squared distance at interior points only; the endpoints lie on the curve
  // by construction.
  Fit fit{c, 0, p.size() / 2};
  bool positive = false;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const double e = distanceSquared(bezierPoint(c.p0, c.c1, c.c2, c.p3, u[i]), p[i]);
    if (e > fit.error) {
      fit.error = e;
      fit.splitAt = i;
      positive = true;
    }
  }
  if (!positive) fit.splitAt = (p.size() - 1) / 2;
  return fit;
}

void reparameterize(std::span<const Vec2> p, std::vector<double>& u, const Cubic& c) {
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 d = bezierPoint(c.p0, c.c1, c.c2, c.p3, u[i]) - p[i];
    const Vec2 d1 = bezierDerivative(c.p0, c.c1, c.c2, c.p3, u[i]);
    const Vec2 d2 = bezierSecondDerivative(c.p0, c.c1, c.c2, c.p3, u[i]);
    const double denominator = dot(d1, d1) + dot(d, d2);
    if (denominator != 0) u[i] = std::clamp(u[i] - dot(d, d1) / denominator, 0.0, 1.0);
  }
}

// Total turning of the polyline sampled every third point.
double totalTurning(std::span<const Vec2> p) {
  double sum = 0;
  Vec2 previous{};
  bool havePrevious = false;
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    const Vec2 chord = p[i + 3] - p[i];
    if (havePrevious) sum += angleBetween(previous, chord);
    previous = chord;
    havePrevious = true;
  }
  return sum;
}

}  // namespace

std::vector<Cubic> refitCubics(std::span<const Vec2> points, Vec2 startTangent, Vec2 endTangent, double tolerance2) {
  std::vector<Cubic> out;
  const size_t n = points.size() - 1;
  // Halving of long, strongly turning runs, each half then fitted on its own.
  std::vector<Range> pending;
  std::vector<Range> halves{{0, n, startTangent, endTangent, 0}};
  while (!halves.empty()) {
    const Range r = halves.back();
    halves.pop_back();
    const std::span<const Vec2> p = points.subspan(r.first, r.last - r.first + 1);
    const size_t m = p.size() - 1;
    // Only pieces of 13 or more points turning more than 1.75 are halved, with depth 0 so the
    // later splitting budget is not spent here.
    if (m >= 12 && totalTurning(p) > 1.75) {
      const size_t mid = m / 2;
      // The cut tangent comes from the points three either side and points back into the left
      // half; the right half gets its negation, so both meet along one line.
      const Vec2 t = normalized(p[mid >= 3 ? mid - 3 : 0] - p[std::min(m, mid + 3)]);
      halves.push_back({r.first + mid, r.last, t * -1.0, r.t1, 0});
      halves.push_back({r.first, r.first + mid, r.t0, t, 0});
      continue;
    }
    pending.push_back(r);
  }
  // `pending` holds the halves in order; fit each with Schneider's splitting.
  for (const Range& half : pending) {
    std::vector<Range> stack{half};
    while (!stack.empty()) {
      const Range r = stack.back();
      stack.pop_back();
      const std::span<const Vec2> p = points.subspan(r.first, r.last - r.first + 1);
      if (p.size() == 2) {
        const double third = distance(p[0], p[1]) / 3;
        out.push_back({p[0], p[0] + r.t0 * third, p[1] + r.t1 * third, p[1]});
        continue;
      }
      std::vector<double> u = chordParameters(p);
      Fit fit = measure(p, u, generateBezier(p, u, r.t0, r.t1));
      // Reparameterisation is tried for at most four rounds, and only when the error is under 16
      // times the tolerance; worse fits split at once.
      if (fit.error >= tolerance2 && fit.error < 16 * tolerance2) {
        for (int round = 0; round < 4 && fit.error >= tolerance2; ++round) {
          reparameterize(p, u, fit.curve);
          fit = measure(p, u, generateBezier(p, u, r.t0, r.t1));
        }
      }
      // Past depth 24 the fit is kept whatever its error, which bounds the splitting.
      if (fit.error < tolerance2 || r.depth > 24) {
        out.push_back(fit.curve);
        continue;
      }
      const size_t m = p.size() - 1;
      // m is at least 2 here, so the clamp leaves both parts with at least one segment.
      const size_t s = std::clamp<size_t>(fit.splitAt, 1, m - 1);
      const Vec2 t = normalized(p[s >= 3 ? s - 3 : 0] - p[std::min(m, s + 3)]);
      stack.push_back({r.first + s, r.last, t * -1.0, r.t1, r.depth + 1});
      stack.push_back({r.first, r.first + s, r.t0, t, r.depth + 1});
    }
  }
  return out;
}

}  // namespace kp
