// The presets of the halftone panel, for the command line (the interface keeps its own list with
// labels and descriptions in ui/halftone/presets.ts; the values must stay the same in both).
// Applying a preset merges its values: fields it does not name keep theirs.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/halftone/settings.h"

namespace kp {

[[nodiscard]] const std::vector<std::string_view>& halftonePresetIds();
// None when `id` is not a preset.
[[nodiscard]] std::optional<HalftoneSettings> applyHalftonePreset(const HalftoneSettings& s, std::string_view id);

}  // namespace kp
