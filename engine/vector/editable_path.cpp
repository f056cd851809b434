/*
 * Turns SVG path data into an EditablePath and writes it back. Parser moves one cursor through the
 * text: run requires a leading moveto, then dispatches each command letter to command. command
 * reads argument groups for as long as numbers follow, resolving relative coordinates against the
 * current point. line and cubic append to the open subpath and start a new one at the current
 * point after a Z. Quadratics, smooth curves and arcs are all turned into cubics, and close adds
 * or snaps the closing line. writePathData emits M, C or L and Z, with three decimals.
 */
#include "engine/vector/editable_path.h"

#include <cmath>

#include "engine/core/det_math.h"
#include "engine/core/error.h"
#include "engine/vector/path_tokens.h"
#include "engine/vector/svg_number.h"

namespace kp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 0.000000001;

[[nodiscard]] bool isSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Up to 12 characters (not bytes) of the text from `pos`.
std::string excerpt(std::string_view d, size_t pos) {
  // Continuation bytes (top bits 10) are skipped together with their lead byte, so the excerpt
  // never cuts a multi-byte character in half.
  size_t end = pos, chars = 0;
  while (end < d.size() && chars < 12) {
    ++end;
    while (end < d.size() && (static_cast<unsigned char>(d[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  return std::string(d.substr(pos, end - pos));
}

// Wraps the command letter in the same quotation marks used by the syntax message.
std::string quoted(char c) { return std::string("\xE2\x80\x9C") + c + "\xE2\x80\x9D"; }

class Parser {
 public:
  explicit Parser(std::string_view d) : d_(d) {}

  EditablePath run() {
    skipSeparators();
    // Leading separators are allowed; empty or blank input gets the same refusal.
    if (pos_ >= d_.size() || (d_[pos_] != 'M' && d_[pos_] != 'm')) throw UserError("O caminho não começa com M.");
    while (true) {
      skipSeparators();
      if (pos_ >= d_.size()) break;
      const char c = d_[pos_];
      // Anything that is not a command letter lands here, such as numbers after a Z, which takes
      // no arguments.
      if (!isPathCommand(c)) throw UserError("Sintaxe inválida perto de \xE2\x80\x9C" + excerpt(d_, pos_) + "\xE2\x80\x9D.");
      ++pos_;
      command(c);
    }
    return std::move(out_);
  }

 private:
  void skipSeparators() {
    while (pos_ < d_.size() && isSeparator(d_[pos_])) ++pos_;
  }

  // The next argument of the current group: a number, or an arc flag.
  double argument(char command, bool first, bool flag) {
    skipSeparators();
    double v = 0;
    bool ok = false;
    if (flag) {
      ok = pos_ < d_.size() && (d_[pos_] == '0' || d_[pos_] == '1');
      if (ok) v = d_[pos_++] - '0';
    } else {
      ok = scanNumber(d_, pos_, v);
    }
    if (!ok) {
      if (first) throw UserError("Faltam números para " + quoted(command) + ".");
      throw UserError("Comando " + quoted(command) + " incompleto.");
    }
    return v;
  }

  // A digit, dot or sign after the separators means the current command repeats with another
  // group.
  [[nodiscard]] bool numberAhead() {
    skipSeparators();
    if (pos_ >= d_.size()) return false;
    const char c = d_[pos_];
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  }

  // Reuses the last subpath while it is open. After a Z or at the start, it begins a new subpath
  // at current_, so "Z L 0 5" starts a new subpath from the closed one's start.
  Subpath& open() {
    if (out_.subpaths.empty() || !subpathOpen_) {
      out_.subpaths.push_back({current_, {}, false});
      subpathOpen_ = true;
    }
    return out_.subpaths.back();
  }

  void line(Vec2 to) {
    open().segments.push_back({false, {}, {}, to});
    current_ = to;
  }

  void cubic(Vec2 c1, Vec2 c2, Vec2 to) {
    open().segments.push_back({true, c1, c2, to});
    current_ = to;
  }

  void command(char c) {
    // OR with 0x20 lowercases an ASCII letter, so one switch handles both cases; a lowercase
    // letter means relative.
    const char k = static_cast<char>(c | 0x20);
    const bool rel = c >= 'a';
    if (k == 'z') {
      close();
      return;
    }
    const int n = argumentsPerGroup(c);
    bool firstGroup = true;
    do {
      double a[7];
      for (int i = 0; i < n; ++i) a[i] = argument(c, firstGroup && i == 0, k == 'a' && (i == 3 || i == 4));
      // base is read again for each group, so repeated relative groups chain: "m1 1 2 0 0 2z"
      // gives M1 1 L3 1 L3 3.
      const Vec2 base = rel ? current_ : Vec2{};
      auto pt = [&](int i) { return Vec2{a[i], a[i + 1]} + base; };
      // The previous letter is kept before previous_ is overwritten, so S and T reflect only after
      // a matching curve command; repeated groups count as the same letter.
      const char previous = previous_;
      previous_ = k;
      switch (k) {
        case 'm':
          // Pairs after the first one of a moveto are line-tos, relative when the m was lowercase.
          if (firstGroup) {
            current_ = pt(0);
            out_.subpaths.push_back({current_, {}, false});
            subpathOpen_ = true;
          } else {
            line(pt(0));
          }
          break;
        case 'l': line(pt(0)); break;
        case 'h': line({a[0] + (rel ? current_.x : 0), current_.y}); break;
        case 'v': line({current_.x, a[0] + (rel ? current_.y : 0)}); break;
        case 'c':
          cubic(pt(0), pt(2), pt(4));
          lastCubic_ = pt(2);
          break;
        case 's': {
          // Reflects the last control point about the current point: after C1 1 2 1 3 0, c1 =
          // 2·(3,0) − (2,1) = (4,−1).
          const Vec2 c1 = previous == 'c' || previous == 's' ? current_ * 2 - lastCubic_ : current_;
          lastCubic_ = pt(0);
          cubic(c1, pt(0), pt(2));
          break;
        }
        case 'q': quadratic(pt(0), pt(2)); break;
        // The reflected control point goes through quadratic, which stores it in lastQuad_ for a
        // following T.
        case 't': quadratic(previous == 'q' || previous == 't' ? current_ * 2 - lastQuad_ : current_, pt(0)); break;
        case 'a': arc(a[0], a[1], a[2], a[3] != 0, a[4] != 0, pt(5)); break;
        default: break;
      }
      firstGroup = false;
    } while (numberAhead());
  }

  void quadratic(Vec2 q, Vec2 to) {
    const Vec2 from = current_;
    lastQuad_ = q;
    // Degree elevation puts each cubic control point 2/3 of the way toward q: from (0,0) with Q5
    // 10 10 0 they are (3.333, 6.667) and (6.667, 6.667).
    cubic(from + (q - from) * (2.0 / 3), to + (q - to) * (2.0 / 3), to);
  }

  // Endpoint to centre parametrisation, then one cubic per quarter turn at most.
  void arc(double rx, double ry, double angleDeg, bool large, bool sweep, Vec2 to) {
    const Vec2 from = current_;
    if (from == to) return;
    rx = std::fabs(rx), ry = std::fabs(ry);
    if (rx == 0 || ry == 0) return line(to);
    // The rotation only matters modulo a full turn; reducing it keeps the sine's argument small.
    const double phi = std::fmod(angleDeg, 360.0) * kPi / 180, cp = det::cos(phi), sp = det::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // lambda > 1 means the radii cannot span the chord, so both are scaled until they just reach
    // it. For M0 0 A1 1 0 0 1 10 0, x1 = −5 and lambda = 25, so the radius becomes 5 and the arc
    // is a half circle.
    if (lambda > 1) {
      const double s = std::sqrt(lambda);
      rx *= s, ry *= s;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Of the two possible centres, the sign chosen here picks the one that matches the large-arc
    // and sweep flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const Vec2 centre{cp * cxp - sp * cyp + (from.x + to.x) / 2, sp * cxp + cp * cyp + (from.y + to.y) / 2};
    const Vec2 u{(x1 - cxp) / rx, (y1 - cyp) / ry}, v{(-x1 - cxp) / rx, (-y1 - cyp) / ry};
    const double theta1 = stableAtan2(u.y, u.x);
    double delta = stableAtan2(cross(u, v), dot(u, v));
    // Radii near the largest doubles overflow the construction: such an arc is drawn as its chord.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(theta1) || !std::isfinite(delta) ||
        !std::isfinite(rx) || !std::isfinite(ry))
      return line(to);
    // The sweep angle is moved into the direction the sweep flag asks for, so a large arc can
    // exceed half a turn.
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    // Quarter turns are rounded up, and the small subtraction keeps an exact quarter turn at one
    // part instead of two.
    const int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 0.000000001)));
    const double step = delta / parts;
    // 4/3·tan(step/4) scales the end tangents into handle lengths for a cubic that approximates an
    // arc of angle `step`.
    const double k = 4.0 / 3 * (det::sin(step / 4) / det::cos(step / 4));
    auto pointAt = [&](double t) {
      const double ct = det::cos(t), st = det::sin(t);
      return Vec2{centre.x + rx * ct * cp - ry * st * sp, centre.y + rx * ct * sp + ry * st * cp};
    };
    auto derivativeAt = [&](double t) {
      const double ct = det::cos(t), st = det::sin(t);
      return Vec2{-rx * st * cp - ry * ct * sp, -rx * st * sp + ry * ct * cp};
    };
    Vec2 p = from;
    for (int i = 0; i < parts; ++i) {
      const double t0 = theta1 + step * i, t1 = theta1 + step * (i + 1);
      // The last part ends exactly on `to`, so rounding from the angle arithmetic cannot move the
      // arc's endpoint.
      const Vec2 end = i + 1 == parts ? to : pointAt(t1);
      cubic(p + derivativeAt(t0) * k, end - derivativeAt(t1) * k, end);
      p = end;
    }
    ++out_.arcsConverted;
  }

  void close() {
    previous_ = 'z';
    if (!subpathOpen_ || out_.subpaths.empty()) return;
    Subpath& s = out_.subpaths.back();
    if (!s.segments.empty()) {
      PathSegment& last = s.segments.back();
      // An endpoint within kTiny of the start is snapped onto it rather than followed by a
      // zero-length line, so "L0 0Z" back at the start adds no segment.
      if (std::fabs(last.to.x - s.start.x) <= kTiny && std::fabs(last.to.y - s.start.y) <= kTiny) last.to = s.start;
      else s.segments.push_back({false, {}, {}, s.start});
    }
    s.closed = true;
    // The current point returns to the subpath's start, which is where a command after Z continues
    // from.
    current_ = s.start;
    subpathOpen_ = false;
  }

  std::string_view d_;
  size_t pos_ = 0;
  EditablePath out_;
  Vec2 current_, lastCubic_, lastQuad_;
  char previous_ = 0;
  bool subpathOpen_ = false;
};

// No space follows the letter, and points are separated by single spaces; each number is written
// with up to three decimals.
void put(std::string& out, char command, std::initializer_list<Vec2> points) {
  out += command;
  bool first = true;
  for (const Vec2& p : points) {
    if (!first) out += ' ';
    appendNumber(out, p.x, {3, false});
    out += ' ';
    appendNumber(out, p.y, {3, false});
    first = false;
  }
}

}  // namespace

EditablePath parsePathData(std::string_view d) { return Parser(d).run(); }

std::string writePathData(const EditablePath& path) {
  std::string out;
  for (const Subpath& s : path.subpaths) {
    put(out, 'M', {s.start});
    for (size_t i = 0; i < s.segments.size(); ++i) {
      const PathSegment& g = s.segments[i];
      if (g.curve) put(out, 'C', {g.c1, g.c2, g.to});
      else if (!(s.closed && i + 1 == s.segments.size())) put(out, 'L', {g.to});
    }
    if (s.closed) out += 'Z';
  }
  return out;
}

}  // namespace kp
