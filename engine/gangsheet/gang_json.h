// The gang sheet records as JSON text, the form they cross the wasm edge in: the roll, arts (without
// files or previews; the mask as hex of its cells packed four to a digit, first cell in the high bit),
// items and placements in, layouts, reports, problems and statistics out. Reading follows the stored
// records' rules: a roll value outside its range takes its default, an item or placement that is not
// an object with the needed fields is skipped, never fatal.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/gangsheet/arrangement.h"
#include "engine/gangsheet/optimiser.h"
#include "engine/gangsheet/sheet_checks.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

inline constexpr JsonLimits kGangJsonLimits{int64_t{64} << 20, 32};

[[nodiscard]] JsonValue parseGangJson(std::string_view text);  // "Dados da bobina inválidos."
[[nodiscard]] GangRoll readGangRoll(const JsonValue* v);
[[nodiscard]] std::vector<GangItem> readGangItems(const JsonValue* v);
[[nodiscard]] std::vector<GangArt> readGangArts(const JsonValue* v);
[[nodiscard]] std::vector<Placement> readPlacements(const JsonValue* v);

void appendArtJson(std::string& out, const GangArt& art);
void appendLayoutJson(std::string& out, const GangLayout& layout);
void appendArrangeReportJson(std::string& out, const ArrangeReport& report);
void appendOptimiseReportJson(std::string& out, const OptimiseReport& report);
void appendProblemsJson(std::string& out, const std::vector<SheetProblem>& problems);
void appendStatsJson(std::string& out, const SheetStats& stats);

}  // namespace kp
