// libFuzzer target: path data through the editor's parser and node operations, the normaliser's
// compaction and offsets, and a tracer text around it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/vector/editable_path.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/path_compact.h"
#include "engine/vector/path_edit.h"

// Feeds the raw bytes as path data to each entry point; only UserError is caught, so any other
// exception or crash reaches the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  (void)kp::compactPath(d);
  (void)kp::samplePathData(d, 100);
  try {
    (void)kp::applyOffset(d, 1.5, -2);
  } catch (const kp::UserError&) {
  }
  try {
    (void)kp::normaliseTracerSvg("<svg width=\"10\" height=\"10\"><path d=\"" + std::string(d) + "\" fill=\"#000\" transform=\"translate(1,2)\"/></svg>", {});
  } catch (const kp::UserError&) {
  }
  // Parses, writes and re-parses the path, then runs the node operations on the first parsed path,
  // discarding each result.
  try {
    const kp::EditablePath p = kp::parsePathData(d);
    const std::string written = kp::writePathData(p);
    (void)kp::parsePathData(written);
    (void)kp::nearestPoint(p, {3, 4});
    // Caps the work at four subpaths and eight nodes each, to keep one input's work bounded.
    for (int32_t s = 0; s < static_cast<int32_t>(p.subpaths.size()) && s < 4; ++s) {
      const int32_t nodes = kp::nodeCount(p.subpaths[s]);
      for (int32_t n = 0; n < nodes && n < 8; ++n) {
        (void)kp::nodeKind(p, {s, n});
        (void)kp::moveNode(p, {s, n}, {1, 1});
        (void)kp::moveHandle(p, {s, n}, kp::HandleSide::in, {2, 2}, kp::NodeKind::symmetric);
        (void)kp::setNodeKind(p, {s, n}, kp::NodeKind::smooth);
        // An open subpath has one more node than segments, so the last node has no segment index
        // to split.
        if (n < static_cast<int32_t>(p.subpaths[s].segments.size())) (void)kp::splitSegment(p, s, n, 0.3);
        // deleteNode refuses small subpaths with UserError; catching it here lets the loop go on.
        try {
          (void)kp::deleteNode(p, {s, n});
        } catch (const kp::UserError&) {
        }
      }
    }
  } catch (const kp::UserError&) {
  }
  return 0;
}
