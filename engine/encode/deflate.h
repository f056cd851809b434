// Deflate compressor producing the zlib format (RFC 1950/1951), built for print art: large flat
// areas, transparency, long runs and dot screens. Greedy matching: at each position the longest of
// a run of the previous byte (compared eight bytes at a time), the last two match distances and a
// 4-way hash bucket; each block of up to 32,768 symbols gets its own length-limited Huffman codes,
// or the fixed codes, or is stored, whichever is smallest. Memory is fixed (about 1.2 MiB)
// whatever the input size. The bytes out depend only on the bytes in, never on how they were split
// across `write` calls nor on the build (native and wasm give the same stream).
// Measured here on PNG rows (with png_writer's filters): about 20x zlib level 6's speed at 1.08x
// its size on flat art with transparency, 14x at 1.11x on a dot screen, 10x at 1.08x on a
// photograph (bench/encode_bench).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/encode/byte_sink.h"

namespace kp {

class ZlibEncoder {
 public:
  explicit ZlibEncoder(ByteSink sink);
  ~ZlibEncoder();
  ZlibEncoder(const ZlibEncoder&) = delete;
  ZlibEncoder& operator=(const ZlibEncoder&) = delete;

  void write(std::span<const uint8_t> bytes);
  // Ends the stream (final block and Adler-32); nothing may be written after.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

[[nodiscard]] std::vector<uint8_t> zlibCompress(std::span<const uint8_t> bytes);

}  // namespace kp
