// The vectoriser's records as JSON text, for the wasm edge (the worker and the studio) and the
// command line. Readers are forgiving where the studio restores stored records: a member that is
// missing, of the wrong type or out of range takes its default or is clamped, so a damaged record
// (a NaN written as null) never reaches a tracer. Only text that is not JSON at all fails.
#pragma once
#include <string>
#include <string_view>

#include "engine/imaging/analysis.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/vectorise.h"
#include "engine/vector/vectorise_plan.h"

namespace kp {

// The analysis as analysisToJson writes it (members the vectoriser does not read are ignored).
[[nodiscard]] ImageAnalysis vectoriseAnalysisFromJson(std::string_view text);

// {"kind","quality","advanced":{"maxColors"?,"speckle"?,"smoothing"?,"corners"?,"layering"?},
//  "mono"?:{"color":"#rrggbb","part"?:"all"|"fill"},"smooth"?}: unknown kinds and qualities fall
// back to "auto" and "balanced", overrides are clamped to their ranges.
[[nodiscard]] VectoriseSettings vectoriseSettingsFromJson(std::string_view text);

// {"kind","quality","pipeline","workWidth","workHeight","scale","options":{…},"notes":[…],
//  "mono"?:{"color":[r,g,b],"part","blur","speck","epsilon","alphaMax","mergeTol","minEdge","minTurn"},
//  "contour"?:{"epsilon","alphaMax","mergeTol","minEdge","minTurn","speck"}}.
[[nodiscard]] std::string vectorisePlanToJson(const VectorisePlan& plan);
// Every numeric member clamped to the range the pipelines accept; the working size to 1..8192.
[[nodiscard]] VectorisePlan vectorisePlanFromJson(std::string_view text);

// {"svg","stats":{"paths","colors","commands","bytes","viewWidth","viewHeight"},"workWidth","workHeight"}.
[[nodiscard]] std::string vectoriseResultJson(const NormalisedSvg& result, const VectoriseJob& job);

}  // namespace kp
