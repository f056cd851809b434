/*
 * Turns path data into a compact relative form, and shifts absolute coordinates by an offset.
 * compactPath tokenizes the data and resolves every M, L, H, V, C, S and Z step to absolute
 * points, reflecting the previous control point for S. It feeds those points to a Compactor, which
 * merges nearly collinear consecutive lines and turns curves whose controls lie on the chord into
 * lines. Compactor::write then emits M, l, c and z, measuring each relative step from the rounded
 * point a reader would have reached, so rounding does not build up. applyOffset works on the token
 * stream directly and rewrites each command with its arguments.
 */
#include "engine/vector/path_compact.h"

#include <cmath>
#include <vector>

#include "engine/core/error.h"
#include "engine/vector/path_tokens.h"
#include "engine/vector/plane.h"
#include "engine/vector/svg_number.h"

namespace kp {
namespace {

constexpr NumberFormat kCompactNumber{2, true};
// Distance in path units within which a control point counts as on the chord, a joint as straight
// enough, and an absorbed vertex as close to a merged line.
constexpr double kTolerance = 0.05;
// Below this, a chord counts as degenerate and a written relative step counts as zero.
constexpr double kTiny = 0.000000001;

// Writes the arguments separated by commas with no trailing comma; an empty list writes nothing.
void appendArguments(std::string& out, const std::vector<double>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ',';
    appendNumber(out, args[i], kCompactNumber);
  }
}

// One item of the compact form, in absolute coordinates; relative text is made when writing.
struct Item {
  char kind;  // 'M', 'l', 'c', 'z'
  // c1 and c2 are used only by 'c'; 'M' and 'l' use only `to`, and 'z' uses none of them.
  Vec2 c1, c2, to;
  std::vector<Vec2> absorbed;  // inner vertices of a merged line
};

// True when control point c lies within kTolerance of the segment p0-p3: its perpendicular
// distance to the chord is small and its projection parameter t falls in [0, 1] with a tiny slack.
// A chord shorter than kTiny instead requires c within kTolerance of p0. Example: p0 (0,0), p3
// (10,0), c (5,0.03) gives t 0.5 and distance 0.03, so true; c (12,0) gives t 1.2 and false.
bool onChord(Vec2 p0, Vec2 c, Vec2 p3) {
  const Vec2 chord = p3 - p0;
  const double l = length(chord);
  if (l < kTiny) return distance(c, p0) <= kTolerance;
  const double t = dot(c - p0, chord) / (l * l);
  return std::fabs(cross(chord, c - p0)) / l <= kTolerance && t >= -0.000001 && t <= 1.000001;
}

// Collects items in absolute coordinates as commands arrive. current_ is the pen point, start_ the
// last move point that z returns to, and lineStart_ the start of the last line item, needed to
// test merges.
class Compactor {
 public:
  void line(Vec2 to) {
    // A new line merges into the previous line item only when three things hold: the direction
    // does not reverse (positive dot), the turn at the joint is small relative to the combined
    // length, and every earlier absorbed vertex still lies near the line from lineStart_ to the
    // new end. Example: lineStart_ (0,0), prev.to (5,0), to (10,0.02): a (5,0), b (5,0.02), cross
    // 0.1, limit 0.05 × about 10 = 0.5, so the lines merge.
    if (!items_.empty() && items_.back().kind == 'l') {
      Item& prev = items_.back();
      const Vec2 a = prev.to - lineStart_, b = to - prev.to;
      if (dot(a, b) > 0 && std::fabs(cross(a, b)) <= kTolerance * length(a + b) && absorbedStayClose(prev, to)) {
        // The old end becomes an inner vertex, so later merges keep checking it.
        prev.absorbed.push_back(prev.to);
        prev.to = to;
        current_ = to;
        return;
      }
    }
    // lineStart_ is set only when a fresh line item starts, so it stays the start of the whole
    // merged run.
    lineStart_ = current_;
    items_.push_back({'l', {}, {}, to, {}});
    current_ = to;
  }

  void curve(Vec2 c1, Vec2 c2, Vec2 to) {
    // A curve whose two controls both lie on the chord is treated as a line, so it can also merge
    // with neighbouring lines.
    if (onChord(current_, c1, to) && onChord(current_, c2, to)) return line(to);
    items_.push_back({'c', c1, c2, to, {}});
    current_ = to;
  }

  void move(Vec2 to) {
    items_.push_back({'M', {}, {}, to, {}});
    current_ = start_ = to;
  }

  void close() {
    items_.push_back({'z', {}, {}, {}, {}});
    // z returns the pen to the last move point, so a following relative command starts there.
    current_ = start_;
  }

  [[nodiscard]] Vec2 current() const { return current_; }

  // Writes the items; each relative step starts from the point a reader has reached so far.
  [[nodiscard]] std::string write() const {
    std::string out;
    Vec2 reader, readerStart;
    // rel rounds each delta to two decimals, measured from `reader`, the sum of the rounded deltas
    // written so far, so each written point stays within half a rounding step of its true point.
    // Example: x 0.004, 0.008, 0.012 from 0 give deltas 0, 0.01, 0 and reader 0, 0.01, 0.01.
    auto rel = [&](Vec2 p) { return Vec2{roundTo(p.x - reader.x, 2), roundTo(p.y - reader.y, 2)}; };
    for (const Item& it : items_) {
      switch (it.kind) {
        case 'M': {
          // M is written absolute and rounded, and becomes both the reader point and the point z
          // returns to.
          const Vec2 p{roundTo(it.to.x, 2), roundTo(it.to.y, 2)};
          out += 'M';
          appendArguments(out, {p.x, p.y});
          reader = readerStart = p;
          break;
        }
        case 'z':
          out += 'z';
          reader = readerStart;
          break;
        case 'l': {
          const Vec2 d = rel(it.to);
          // A line that rounds to no movement is dropped; the reader does not move, so later steps
          // lose nothing.
          if (std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny) break;
          out += 'l';
          appendArguments(out, {d.x, d.y});
          reader = reader + d;
          break;
        }
        default: {
          // All three points of a curve are relative to the same reader point, the curve's start,
          // as SVG's c requires.
          const Vec2 a = rel(it.c1), b = rel(it.c2), d = rel(it.to);
          out += 'c';
          appendArguments(out, {a.x, a.y, b.x, b.y, d.x, d.y});
          reader = reader + d;
        }
      }
    }
    // Drops each comma right before a minus sign, since the minus already separates the numbers:
    // "l1,-2" becomes "l1-2".
    std::string compact;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == ',' && i + 1 < out.size() && out[i + 1] == '-') continue;
      compact += out[i];
    }
    return compact;
  }

 private:
  // Every vertex already folded into the line, and the joint, stays within the tolerance of the
  // merged line: a long run of small turns cannot drift away one merge at a time.
  [[nodiscard]] bool absorbedStayClose(const Item& prev, Vec2 to) const {
    for (const Vec2& v : prev.absorbed)
      if (distanceToLine(v, lineStart_, to) > kTolerance) return false;
    return true;
  }

  std::vector<Item> items_;
  Vec2 current_, start_, lineStart_;
};

}  // namespace

// Moves the coordinates of each absolute command by (tx, ty). Relative commands, z, and all but
// the first pair of a leading m keep their arguments. Arguments that do not fill a last group are
// copied unchanged.
std::string applyOffset(std::string_view d, double tx, double ty) {
  const auto tokens = tokenizePath(d);
  // A number before the first command is refused like unreadable data; empty data yields an empty
  // string.
  if (!tokens || (!tokens->empty() && tokens->front().command == 0)) throw UserError("caminho ilegível");
  std::string out;
  size_t i = 0;
  bool first = true;
  while (i < tokens->size()) {
    const char command = (*tokens)[i++].command;
    std::vector<double> args;
    while (i < tokens->size() && (*tokens)[i].command == 0) args.push_back((*tokens)[i++].value);
    // Z is upper case but carries no coordinates, so it is not counted as absolute.
    const bool absolute = command >= 'A' && command <= 'Z' && command != 'Z';
    const int group = argumentsPerGroup(command);
    if (absolute || (first && command == 'm')) {
      // A leading "m" is relative to the origin, so it is absolute too (its first pair only).
      const size_t end = absolute ? args.size() : std::min<size_t>(args.size(), 2);
      for (size_t k = 0; group > 0 && k + group <= end; k += group) {
        // The lower-cased letter picks the coordinate layout: h moves only x, v only y, and an
        // arc's x and y are its sixth and seventh arguments. Every other command has x,y pairs
        // throughout its group; e.g. C (1,2,3,4,5,6) with offset (10,20) becomes
        // (11,22,13,24,15,26).
        switch (command | 0x20) {
          case 'h': args[k] += tx; break;
          case 'v': args[k] += ty; break;
          case 'a': args[k + 5] += tx, args[k + 6] += ty; break;
          default:
            for (int j = 0; j + 1 < group; j += 2) args[k + j] += tx, args[k + j + 1] += ty;
        }
      }
    }
    // Only the very first command can be the leading m.
    first = false;
    out += command;
    appendArguments(out, args);
  }
  return out;
}

std::string compactPath(std::string_view d) {
  const auto tokens = tokenizePath(d);
  if (!tokens || (!tokens->empty() && tokens->front().command == 0)) return std::string(d);
  for (const PathToken& t : *tokens)
    if (t.command && std::string_view("MLHVCSZmlhvcsz").find(t.command) == std::string_view::npos) return std::string(d);
  Compactor c;
  Vec2 lastControl;
  bool previousCurve = false;
  size_t i = 0;
  while (i < tokens->size()) {
    const char command = (*tokens)[i++].command;
    std::vector<double> a;
    while (i < tokens->size() && (*tokens)[i].command == 0) a.push_back((*tokens)[i++].value);
    // Lower-case letters sort after upper case in ASCII, so command >= 'a' marks a relative
    // command.
    const bool rel = command >= 'a';
    const char k = static_cast<char>(command | 0x20);
    if (k == 'z') {
      c.close();
      previousCurve = false;
      continue;
    }
    const size_t group = static_cast<size_t>(argumentsPerGroup(command));
    // Arguments are consumed a group at a time and a trailing partial group is ignored; base is
    // re-read per group, so repeated relative pairs chain from each previous end point.
    for (size_t g = 0; g + group <= a.size(); g += group) {
      const Vec2 base = rel ? c.current() : Vec2{};
      auto point = [&](size_t j) { return Vec2{a[g + j], a[g + j + 1]} + base; };
      bool curve = false;
      if (k == 'm') {
        // Only the first pair of m or M moves the pen; later pairs are implicit lines.
        if (g == 0) c.move(point(0));
        else c.line(point(0));
      } else if (k == 'l') {
        c.line(point(0));
      } else if (k == 'h') {
        c.line({a[g] + (rel ? c.current().x : 0), c.current().y});
      } else if (k == 'v') {
        c.line({c.current().x, a[g] + (rel ? c.current().y : 0)});
      } else {
        const Vec2 from = c.current();
        // For S, the first control is the previous curve's second control reflected through the
        // current point, or the current point itself after a non-curve. Example: from (10,0) with
        // last control (8,2), c1 is (12,-2).
        const Vec2 c1 = k == 'c' ? point(0) : (previousCurve ? from * 2 - lastControl : from);
        const Vec2 c2 = point(k == 'c' ? 2 : 0), to = point(k == 'c' ? 4 : 2);
        c.curve(c1, c2, to);
        lastControl = c2;
        curve = true;
      }
      previousCurve = curve;
    }
  }
  return c.write();
}

}  // namespace kp
