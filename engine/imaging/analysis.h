// Analysis of an artwork: flat-colour graphic (logo), illustration with tones, or photograph; its main
// colours; a transparency checkerboard painted into it; the block size of enlarged pixel art.
// Cost is bounded whatever the image size: at most about 400,000 samples, 20,000 colour-change
// positions per direction and 32,768-bin histograms; only the checkerboard removal (when one is found)
// touches every pixel.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/raster.h"

namespace kp {

// A transparency checkerboard painted into the pixels: its two grey levels and its square size.
struct FakeBackground {
  int32_t light = 0, dark = 0;  // grey levels 0..255
  int32_t size = 0;             // square side, pixels
  bool operator==(const FakeBackground&) const = default;
};

struct PaletteColour {
  std::array<int32_t, 3> rgb{};  // cluster mean, rounded
  double share = 0;              // cluster size ÷ flat samples
  bool operator==(const PaletteColour&) const = default;
};

enum class ArtworkKind { logo, illustration, photo };

struct ImageAnalysis {
  int32_t width = 0, height = 0;        // size of the analysed raster
  double transparentShare = 0;          // samples with alpha below 16
  double flatShare = 0;                 // opaque samples identical within 12 per channel to their 4 neighbours
  std::vector<PaletteColour> palette;   // at most 64, most frequent first
  double paletteCoverage = 0;           // opaque samples within 40 of a palette colour
  double tightShare = 0;                // flat samples within 12 of a palette colour
  int32_t blockSize = 1;                // 1..12, 1 = not enlarged pixel art
  std::optional<FakeBackground> fakeBackground;
  ArtworkKind suggested = ArtworkKind::illustration;
  std::string reason;                   // Portuguese explanation shown to the user
  bool operator==(const ImageAnalysis&) const = default;
};

// `src` is RGBA, unpremultiplied, any size (an empty raster is analysed as fully transparent).
[[nodiscard]] ImageAnalysis analyzeImage(RasterView src);

// {"width":…,"height":…,"transparentShare":…,"flatShare":…,"palette":[{"rgb":[r,g,b],"share":…}],
//  "paletteCoverage":…,"tightShare":…,"blockSize":…,"fakeBackground":{"light":…,"dark":…,"size":…}|null,
//  "suggested":"logo"|"illustration"|"photo","reason":"…"}; numbers in their shortest exact form.
[[nodiscard]] std::string analysisToJson(const ImageAnalysis& analysis);

[[nodiscard]] const char* kindName(ArtworkKind kind);  // "logo", "illustration", "photo"

}  // namespace kp
