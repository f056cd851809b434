// The per-pixel rules of the three methods, built once per document so that the preview and the
// films (at any resolution) turn a source pixel into the same ink amounts:
//   spot       one lookup: the nearest palette colour's channel (255 = none) for the pixel's 6-bit key;
//   simulated  one lookup per channel: exp(−(ΔE/σ)²) weights normalised, gamma and density applied;
//   cmyk       computed per pixel (GCR, then the ink limit scales C, M and Y).
// A palette index that is out of range, and colours that are no valid "#rrggbb", are ignored.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/separation/cie_lab.h"
#include "engine/separation/separation_doc.h"

namespace kp {

inline constexpr uint8_t kNoChannel = 255;
inline constexpr uint8_t kRemovedLabel = 254;

struct InkRules {
  SeparationMode mode = SeparationMode::spot;
  int32_t channelCount = 0;
  std::vector<uint8_t> spotLabel;                 // per 6-bit key ("spot")
  std::vector<std::vector<uint8_t>> simulated;    // per channel, per 6-bit key ("simulated")
  std::vector<InkRole> roles;                     // per channel ("cmyk")
  CmykSettings cmyk;
};

[[nodiscard]] InkRules buildInkRules(const SeparationDoc& doc);

// The palette's channel table alone: for every 6-bit key the index of the nearest palette colour
// in ΔE (first on ties); an empty palette gives 255 everywhere.
[[nodiscard]] std::vector<uint8_t> nearestPaletteTable(const std::vector<std::string>& palette);

struct ProcessInks {
  double c = 0, m = 0, y = 0, k = 0;  // 0..1
};
[[nodiscard]] ProcessInks processInks(uint8_t r, uint8_t g, uint8_t b, const CmykSettings& s);

// The spot label of a pixel: 255 when transparent, else its channel (255 when unassigned).
[[nodiscard]] inline uint8_t spotLabelOf(const InkRules& rules, const uint8_t* rgba) {
  return rgba[3] == 0 ? kNoChannel : rules.spotLabel[key6(rgba[0], rgba[1], rgba[2])];
}

// Ink of channel `ch` (0..255) for a pixel, methods "cmyk" and "simulated".
[[nodiscard]] uint8_t processInkOf(const InkRules& rules, int32_t ch, const uint8_t* rgba);

}  // namespace kp
