// Deflate compressor producing the zlib format (RFC 1950/1951), built for print art: large flat
// areas, transparency and long runs. Greedy matching with one hash probe per position and a run
// case (distance 1, compared eight bytes at a time); each block gets its own length-limited
// Huffman codes, or fixed codes, or is stored, whichever is smallest. Memory is fixed (about
// 1.4 MiB) whatever the input size, and the output depends only on the input bytes and on how
// they are split across `write` calls not at all, so native and wasm builds give the same bytes.
// Trades some ratio against zlib's level 6 on photographs for several times its speed.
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
