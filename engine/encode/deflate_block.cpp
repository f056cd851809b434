/*
 * Encodes one deflate block by pricing three forms exactly in bits, a dynamic Huffman block whose
 * code lengths are run-folded and themselves Huffman-coded, the fixed code, and stored pieces, and
 * writing the cheapest. BitWriter accumulates bits; alignToByte and putBytes serve the stored
 * form.
 */
#include "engine/encode/deflate_block.h"

#include <algorithm>
#include <cstring>

#include "engine/encode/huffman.h"

namespace kp::deflate {
namespace {

constexpr int32_t kEndOfBlock = 256;

struct Code {
  std::array<uint8_t, kLitLenCodes> litLenLengths{};
  std::array<uint8_t, kDistCodes> distLengths{};
  std::array<uint16_t, kLitLenCodes> litLen{};
  std::array<uint16_t, kDistCodes> dist{};
};

void finishCode(Code& c) {
  huffmanCodes(c.litLenLengths, c.litLen);
  huffmanCodes(c.distLengths, c.dist);
}

// The fixed literal/length code has 288 symbols (the last two never sent): they count in the
// canonical numbering, so the codes are made over all 288 and the first 286 kept.
Code fixedCode() {
  Code c;
  std::array<uint8_t, 288> lengths{};
  std::array<uint16_t, 288> codes{};
  // Deflate's fixed lengths: 0–143 eight bits, 144–255 nine, 256–279 seven, 280–287 eight.
  for (int32_t s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  huffmanCodes(lengths, codes);
  std::copy_n(lengths.begin(), kLitLenCodes, c.litLenLengths.begin());
  std::copy_n(codes.begin(), kLitLenCodes, c.litLen.begin());
  c.distLengths.fill(5);
  huffmanCodes(c.distLengths, c.dist);
  return c;
}

// The code lengths of both trees as sent: runs folded into codes 16 (repeat previous 3-6),
// 17 (zeros 3-10) and 18 (zeros 11-138). Each item is (symbol, extra value).
struct LengthRuns {
  std::vector<std::pair<uint8_t, uint8_t>> items;
  std::array<uint32_t, kCodeLenCodes> freq{};
};

// Example: five 8s become 8 then 16 with extra 1 (four repeats); 150 zeros become 18 with extra
// 127 (138) then 18 with extra 1 (12); two zeros stay two 0s, as 17 needs three.
LengthRuns foldLengths(std::span<const uint8_t> lengths) {
  LengthRuns r;
  const int32_t n = static_cast<int32_t>(lengths.size());
  auto add = [&](uint8_t sym, uint8_t extra) {
    r.items.push_back({sym, extra});
    ++r.freq[sym];
  };
  for (int32_t i = 0; i < n;) {
    const uint8_t len = lengths[i];
    int32_t run = 1;
    while (i + run < n && lengths[i + run] == len) ++run;
    i += run;
    if (len == 0) {
      while (run >= 11) { const int32_t k = std::min(run, 138); add(18, uint8_t(k - 11)); run -= k; }
      if (run >= 3) { add(17, uint8_t(run - 3)); run = 0; }
      while (run-- > 0) add(0, 0);
    } else {
      add(len, 0);
      --run;
      while (run >= 3) { const int32_t k = std::min(run, 6); add(16, uint8_t(k - 3)); run -= k; }
      while (run-- > 0) add(len, 0);
    }
  }
  return r;
}

// Symbol bits only, headers excluded: each frequency times its code length, plus the extra bits
// counted while gathering.
uint64_t symbolBits(const Code& c, const BlockStats& s) {
  uint64_t bits = s.extraBits;
  for (int32_t i = 0; i < kLitLenCodes; ++i) bits += uint64_t{s.litLen[i]} * c.litLenLengths[i];
  for (int32_t i = 0; i < kDistCodes; ++i) bits += uint64_t{s.dist[i]} * c.distLengths[i];
  return bits;
}

void putSymbols(BitWriter& out, const Code& c, std::span<const Symbol> symbols) {
  for (const Symbol& s : symbols) {
    if (s.distance == 0) {
      out.put(c.litLen[s.litLen], c.litLenLengths[s.litLen]);
      continue;
    }
    const int32_t lc = kLengthCode[s.litLen];
    // The extra bits go right above the code in one put whose width is code length plus extra
    // bits.
    out.put(c.litLen[257 + lc] | uint32_t(s.litLen - kLengthBase[lc]) << c.litLenLengths[257 + lc],
            c.litLenLengths[257 + lc] + kLengthExtra[lc]);
    const int32_t dc = distCode(s.distance);
    out.put(c.dist[dc] | uint32_t(s.distance - kDistBase[dc]) << c.distLengths[dc], c.distLengths[dc] + kDistExtra[dc]);
  }
  out.put(c.litLen[kEndOfBlock], c.litLenLengths[kEndOfBlock]);
}

// LEN is 16 bits, so 70,000 bytes go as 65,535 and 4,465; only the last piece of a final block
// carries the final bit, and empty input still writes one empty piece.
void writeStored(BitWriter& out, std::span<const uint8_t> raw, bool final) {
  do {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(raw.size(), 65535));
    const bool last = final && n == raw.size();
    out.put(last ? 1 : 0, 3);
    out.alignToByte();
    out.put(n | (~n & 0xFFFF) << 16, 32);
    out.putBytes(raw.first(n));
    raw = raw.subspan(n);
  } while (!raw.empty());
}

}  // namespace

void BitWriter::alignToByte() {
  while (count_ > 0) {
    bytes_[pos_++] = static_cast<uint8_t>(acc_);
    acc_ >>= 8;
    count_ = std::max(count_ - 8, 0);
  }
  acc_ = 0;
}

void BitWriter::putBytes(std::span<const uint8_t> bytes) {
  // Only after alignToByte: nothing is pending.
  std::memcpy(bytes_.data() + pos_, bytes.data(), bytes.size());
  pos_ += static_cast<int64_t>(bytes.size());
}

void writeBlock(BitWriter& out, std::span<const Symbol> symbols, BlockStats stats, std::span<const uint8_t> raw,
                bool final) {
  // stats is a copy, so counting end-of-block here leaves the caller's totals alone.
  ++stats.litLen[kEndOfBlock];
  Code dyn;
  // Lengths are capped at 15, deflate's longest code; code-length codes at 7, since their lengths
  // go in 3-bit fields.
  huffmanLengths(stats.litLen, 15, dyn.litLenLengths);
  huffmanLengths(stats.dist, 15, dyn.distLengths);
  finishCode(dyn);
  // Trailing unused codes are dropped down to the minimum of 257 literal/length and 1 distance
  // code.
  int32_t hlit = kLitLenCodes, hdist = kDistCodes;
  while (hlit > 257 && dyn.litLenLengths[hlit - 1] == 0) --hlit;
  while (hdist > 1 && dyn.distLengths[hdist - 1] == 0) --hdist;
  std::array<uint8_t, kLitLenCodes + kDistCodes> all{};
  std::copy_n(dyn.litLenLengths.begin(), hlit, all.begin());
  // Both trees' lengths are folded as one sequence, so a run may continue into the distance
  // lengths.
  std::copy_n(dyn.distLengths.begin(), hdist, all.begin() + hlit);
  const LengthRuns runs = foldLengths(std::span(all).first(hlit + hdist));
  std::array<uint8_t, kCodeLenCodes> clLengths{};
  std::array<uint16_t, kCodeLenCodes> clCodes{};
  huffmanLengths(runs.freq, 7, clLengths);
  huffmanCodes(clLengths, clCodes);
  int32_t hclen = kCodeLenCodes;
  while (hclen > 4 && clLengths[kCodeLenOrder[hclen - 1]] == 0) --hclen;

  // 3 header bits, 14 for HLIT, HDIST and HCLEN, 3 per code-length length, the symbols, then each
  // folded item's code and its 2, 3 or 7 extra bits.
  uint64_t dynBits = 3 + 14 + 3 * uint64_t(hclen) + symbolBits(dyn, stats);
  for (auto [sym, extra] : runs.items) dynBits += clLengths[sym] + (sym == 16 ? 2 : sym == 17 ? 3 : sym == 18 ? 7 : 0);
  static const Code kFixed = fixedCode();
  const uint64_t fixedBits = 3 + symbolBits(kFixed, stats);
  const uint64_t storedBits = (uint64_t{raw.size()} + 5 * (raw.size() / 65535 + 1)) * 8 + 7;

  // Ties favour stored, then fixed. An empty final block costs 3 + 7 = 10 bits fixed against 5·8 +
  // 7 = 47 stored, and dynamic needs at least 29, so fixed wins.
  if (storedBits <= dynBits && storedBits <= fixedBits) {
    writeStored(out, raw, final);
  } else if (fixedBits <= dynBits) {
    out.put((final ? 1 : 0) | 1 << 1, 3);
    putSymbols(out, kFixed, symbols);
  } else {
    out.put((final ? 1 : 0) | 2 << 1, 3);
    out.put(uint32_t(hlit - 257) | uint32_t(hdist - 1) << 5 | uint32_t(hclen - 4) << 10, 14);
    for (int32_t i = 0; i < hclen; ++i) out.put(clLengths[kCodeLenOrder[i]], 3);
    for (auto [sym, extra] : runs.items) {
      out.put(clCodes[sym], clLengths[sym]);
      if (sym == 16) out.put(extra, 2);
      else if (sym == 17) out.put(extra, 3);
      else if (sym == 18) out.put(extra, 7);
    }
    putSymbols(out, dyn, symbols);
  }
}

}  // namespace kp::deflate
