// Writing one deflate block from the matcher's symbols (internal to the encoder): the block is
// sent with its own Huffman codes, with the fixed codes or stored, whichever takes fewest bits.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/encode/deflate_tables.h"

namespace kp::deflate {

// A literal (distance 0, `litLen` the byte) or a match (`litLen` 3..258 bytes back `distance`).
struct Symbol {
  uint16_t litLen = 0;
  uint16_t distance = 0;
};

struct BlockStats {
  std::array<uint32_t, kLitLenCodes> litLen{};
  std::array<uint32_t, kDistCodes> dist{};
  uint64_t extraBits = 0;  // length and distance extra bits of all matches
};

// Bits, least significant first, into a byte buffer that the encoder drains after each block.
class BitWriter {
 public:
  explicit BitWriter(int64_t capacity) : bytes_(static_cast<size_t>(capacity)) {}
  // n <= 32
  void put(uint32_t bits, int32_t n) {
    acc_ |= uint64_t{bits} << count_;
    count_ += n;
    if (count_ >= 32) {
      for (int k = 0; k < 4; ++k) bytes_[pos_++] = static_cast<uint8_t>(acc_ >> (8 * k));
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  void alignToByte();
  void putBytes(std::span<const uint8_t> bytes);
  // Whole bytes written so far; `drain` forgets them (the pending bits stay).
  [[nodiscard]] std::span<const uint8_t> written() const { return {bytes_.data(), static_cast<size_t>(pos_)}; }
  void drain() { pos_ = 0; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t pos_ = 0;
  uint64_t acc_ = 0;
  int32_t count_ = 0;
};

// `raw` is the block's input, used when storing is cheapest. Counts the end-of-block code itself.
void writeBlock(BitWriter& out, std::span<const Symbol> symbols, BlockStats stats, std::span<const uint8_t> raw,
                bool final);

}  // namespace kp::deflate
