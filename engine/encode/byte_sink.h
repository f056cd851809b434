// Where encoders put their output: a callback that receives each piece of bytes in order. The
// bytes are only valid during the call; the callee copies them (into a buffer, a file, a JS array).
// Encoders never seek back, so a sink may stream straight to disk or across the wasm boundary.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kp {

using ByteSink = std::function<void(std::span<const uint8_t>)>;

// A sink appending to `out`, which must outlive the encoder using it.
[[nodiscard]] inline ByteSink appendTo(std::vector<uint8_t>& out) {
  return [&out](std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
}

}  // namespace kp
