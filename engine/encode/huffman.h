// Length-limited canonical Huffman codes for deflate blocks (internal to the encoder).
#pragma once
#include <cstdint>
#include <span>

namespace kp {

// Code lengths for `freq` with no length above `maxBits`. Always a complete code: fewer than two
// used symbols are padded with the first unused ones so every inflater accepts it.
void huffmanLengths(std::span<const uint32_t> freq, int32_t maxBits, std::span<uint8_t> lengths);

// Canonical codes for `lengths`, bit-reversed as deflate sends them (least significant bit first).
void huffmanCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes);

}  // namespace kp
