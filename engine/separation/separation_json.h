// The separation's records as JSON text, the form in which they cross the wasm edge and are stored
// by the studio: the document, the film settings and the film job. Reading repairs: a field of
// the wrong type or out of range keeps its default, an invalid colour or id drops the entry, and
// the lists are cut to their limits (64 palette colours, 32 channels, 2000 edits), so a damaged
// stored record never fails the tool. Only malformed JSON text is refused.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/separation/film_export.h"
#include "engine/separation/film_inspection.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

[[nodiscard]] SeparationDoc readSeparationDoc(const JsonValue& v);
[[nodiscard]] SeparationDoc parseSeparationDoc(std::string_view json);  // "Documento de separação inválido."
[[nodiscard]] std::string separationDocJson(const SeparationDoc& doc);

[[nodiscard]] FilmSettings readFilmSettings(const JsonValue& v);
[[nodiscard]] std::string filmGeometryJson(const FilmGeometry& g);

// {"doc", "settings", "fileColor": "gray"|"bilevel", "artName", "only": null|index|"base",
//  "fabric": "#rrggbb", "createdAt": ISO text, "date": {year, month, day, hours, minutes, seconds}}
struct FilmJobRequest {
  FilmJob job;
  PackageOptions package;
};
[[nodiscard]] FilmJobRequest parseFilmJob(std::string_view json);

// {"coverage": [..], "graded": [..], "thinShare": [..], "baseVanished", "partialAlpha", "darkFabric"}
[[nodiscard]] InspectionInput readInspectionInput(const JsonValue& v);
[[nodiscard]] std::string findingsJson(const std::vector<InspectionFinding>& findings);

// {"w","h","channels","base","baseRaw","baseVanished","baseEmpty","coverage":[..],"editLabels":[..]}
[[nodiscard]] std::string separationSummaryJson(const SeparationResult& r);

}  // namespace kp
