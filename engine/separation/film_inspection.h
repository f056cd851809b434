// The inspection before films are exported: errors that block the export (no size, too many
// pixels per channel, no channel) and warnings and notes about screens, coverage, margins and the
// white base, in a fixed order with their texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/separation/film_geometry.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

enum class FindingLevel : uint8_t { error, warning, info };

struct InspectionFinding {
  FindingLevel level = FindingLevel::info;
  std::string code;
  std::string message;
  bool operator==(const InspectionFinding&) const = default;
};

struct InspectionInput {
  std::vector<double> coverage;    // per channel, 0..1
  std::vector<bool> graded;        // per channel: more than 2 % of the mask strictly between 8 and 247
  std::vector<double> thinShare;   // per channel, 0..1 (empty: not measured)
  int32_t baseVanished = 0;
  bool partialAlpha = false;
  bool darkFabric = false;         // fabric luminance below 0.35
};

inline constexpr int64_t kMaxFilmArtPixels = 72'000'000;

[[nodiscard]] std::vector<InspectionFinding> inspectFilms(const SeparationDoc& doc, const FilmSettings& settings,
                                                          const InspectionInput& input);

// Graded flags and thin shares measured on the preview separation (`mmPerPx` of the working raster).
[[nodiscard]] InspectionInput measurePreview(const SeparationResult& preview, double mmPerPx);

[[nodiscard]] bool blocksExport(const std::vector<InspectionFinding>& findings);
[[nodiscard]] const char* findingLevelName(FindingLevel level);  // "error", "warning", "info"

}  // namespace kp
