// The editable form of path data: subpaths of line and cubic segments. Quadratics, smooth curves
// and arcs are converted into cubics on parsing, so the editor's node operations deal with one
// kind of curve. Parsing failures leave the object uneditable but intact (the caller keeps `d`).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector/plane.h"

namespace kp {

struct PathSegment {
  bool curve = false;
  Vec2 c1, c2;  // control points of a curve
  Vec2 to;
  bool operator==(const PathSegment&) const = default;
};

// Node 0 is `start`, node i the end of segment i - 1. A closed subpath's last segment returns to the
// start, so it has as many nodes as segments; an open one has one node more.
struct Subpath {
  Vec2 start;
  std::vector<PathSegment> segments;
  bool closed = false;
  bool operator==(const Subpath&) const = default;
};

struct EditablePath {
  std::vector<Subpath> subpaths;
  int64_t arcsConverted = 0;
  bool operator==(const EditablePath&) const = default;
};

// Throws UserError with the Portuguese reason.
[[nodiscard]] EditablePath parsePathData(std::string_view d);

// "M{x} {y}" then "C…"/"L…" per segment (a closed subpath's closing line left out) and "Z" when
// closed; numbers rounded to three decimals.
[[nodiscard]] std::string writePathData(const EditablePath& path);

}  // namespace kp
