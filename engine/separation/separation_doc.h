// The separation document: the method, the palette the art was clustered into, the ink channels in
// print order, region edits, the white base and the method settings. Plain data; the operations
// that edit it live in separation_ops.h, the JSON form in separation_json.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/halftone/settings.h"

namespace kp {

enum class SeparationMode : uint8_t {
  spot,       // flat spot colours, one channel per group of palette colours
  cmyk,       // approximate four-colour process, no ICC profile
  simulated,  // soft overlapping spot inks
};

enum class InkRole : uint8_t { none, c, m, y, k };

struct ChannelScreen {
  bool enabled = false;
  double lpi = 45, angleDeg = 45;
  DotShape shape = DotShape::circle;
  bool operator==(const ChannelScreen&) const = default;
};

struct SeparationChannel {
  std::string id;    // "c" + number, unique in the document
  std::string name;
  std::string color;  // "#rrggbb", lower case
  bool visible = true;
  std::vector<int32_t> sources;  // palette indices ("spot")
  ChannelScreen halftone;
  double trapMm = 0;
  double density = 1, gamma = 1;  // "simulated" only
  bool locked = false;
  InkRole role = InkRole::none;
  bool operator==(const SeparationChannel&) const = default;
};

enum class EditMode : uint8_t { move, add, remove };

struct RegionEdit {
  double x = 0, y = 0;  // relative position 0..1 in the art
  EditMode mode = EditMode::move;
  std::optional<std::string> to;  // channel id; none for "remove"
  bool operator==(const RegionEdit&) const = default;
};

struct RelativePoint {
  double x = 0, y = 0;
  bool operator==(const RelativePoint&) const = default;
};

struct WhiteBase {
  bool enabled = false;
  double chokeMm = 0.3;
  double coverage = 1;
  std::vector<std::string> exclude;    // channel ids with no white under them
  std::vector<RelativePoint> removed;  // regions taken out of the base
  ChannelScreen halftone;
  bool operator==(const WhiteBase&) const = default;
};

struct CmykSettings {
  double gcr = 1;       // 0..1
  double inkLimit = 3;  // 1..4 (3 = 300 %)
  bool operator==(const CmykSettings&) const = default;
};

struct SeparationDoc {
  SeparationMode mode = SeparationMode::spot;
  std::vector<std::string> palette;  // "#rrggbb", at most 64
  std::vector<SeparationChannel> channels;
  std::vector<RegionEdit> edits;
  WhiteBase white;
  CmykSettings cmyk;
  double softness = 18;
  bool operator==(const SeparationDoc&) const = default;
};

inline constexpr int32_t kMaxPalette = 64;
inline constexpr int32_t kMaxChannels = 32;
inline constexpr int32_t kMaxEdits = 2000;

[[nodiscard]] const char* separationModeName(SeparationMode m);
[[nodiscard]] const char* editModeName(EditMode m);
[[nodiscard]] const char* inkRoleName(InkRole r);  // "" for none

// Index of the channel with `id`, or -1.
[[nodiscard]] int32_t channelIndex(const SeparationDoc& doc, std::string_view id);

}  // namespace kp
