// Node operations of the vector editor on the editable path form: node positions and kinds,
// moving nodes and handles, changing a node's kind, splitting a segment, deleting a node (with its
// refusals), the nearest point on a path, and sample points of data the editor cannot parse.
// Every operation is pure: it returns a new path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector/editable_path.h"

namespace kp {

enum class NodeKind { corner, smooth, symmetric };
enum class HandleSide { in, out };

struct NodeRef {
  int32_t subpath = 0, node = 0;
  bool operator==(const NodeRef&) const = default;
};

[[nodiscard]] const char* nodeKindName(NodeKind kind);
[[nodiscard]] std::optional<NodeKind> parseNodeKind(std::string_view name);

[[nodiscard]] int32_t nodeCount(const Subpath& s);
// Throws UserError "Nó inexistente." for a node that does not exist.
[[nodiscard]] Vec2 nodePosition(const EditablePath& path, NodeRef node);
[[nodiscard]] NodeKind nodeKind(const EditablePath& path, NodeRef node);

[[nodiscard]] EditablePath moveNode(const EditablePath& path, NodeRef node, Vec2 to);
// `kind` is the kind chosen by the user for the node, else its detected kind.
[[nodiscard]] EditablePath moveHandle(const EditablePath& path, NodeRef node, HandleSide side, Vec2 to, NodeKind kind);
[[nodiscard]] EditablePath setNodeKind(const EditablePath& path, NodeRef node, NodeKind kind);

// The new node is the one after the split segment's start.
[[nodiscard]] EditablePath splitSegment(const EditablePath& path, int32_t subpath, int32_t segment, double t);

struct NodeDeletion {
  EditablePath path;
  NodeRef selection;  // the node selected afterwards
};
[[nodiscard]] NodeDeletion deleteNode(const EditablePath& path, NodeRef node);

struct NearestPoint {
  int32_t subpath = -1, segment = -1;
  double t = 0;
  Vec2 point;
  double distance = 0;
};
[[nodiscard]] NearestPoint nearestPoint(const EditablePath& path, Vec2 p);

struct PathSamples {
  std::vector<Vec2> points;  // at most the requested count
  int64_t total = 0;
};
// End points of every command of data the parser refused, consecutive duplicates dropped.
[[nodiscard]] PathSamples samplePathData(std::string_view d, int64_t maxPoints);

}  // namespace kp
