// JSON text of the vector engine's records, for the wasm edge and the command line: import results,
// validator results, normalised SVG with statistics, documents (both ways), and the path editor's
// requests (one JSON object naming the operation, answered with one JSON object).
#pragma once
#include <string>
#include <string_view>

#include "engine/vector/contour_fit.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/svg_writer.h"
#include "engine/vector/vector_document.h"

namespace kp {

// {"document": {...}, "skipped": {"reason": count, ...}}
[[nodiscard]] std::string importResultJson(const SvgImportResult& result);
// {"width","height","viewBox":[4],"title"?,"objects":[{id,name?,d,fill,fillRule?,...}]}
void appendDocumentJson(std::string& out, const VectorDocument& document);
// Throws UserError "Documento vetorial inválido." when the text is not a document.
[[nodiscard]] VectorDocument documentFromJson(std::string_view json);

// {"ok","errors":[the first texts],"errorCount","paths","colors","viewBox":[4]|null,"width":text|null,
//  "height":text|null}
[[nodiscard]] std::string validationJson(const SvgValidation& v);
// {"svg": text, "stats": {"paths","colors","commands","bytes","viewWidth","viewHeight"}}
[[nodiscard]] std::string normalisedJson(const NormalisedSvg& n);

// {"widthMm","heightMm","palette":[[r,g,b],...],"tracer":"color"|"contour"}, every member optional.
[[nodiscard]] NormaliseOptions normaliseOptionsFromJson(std::string_view json);
// {"credit","includeHidden"}, both optional.
[[nodiscard]] SvgWriteOptions writeOptionsFromJson(std::string_view json);

struct TraceRequest {
  std::string fill = "#000000";
  TraceParams params;
};
// {"fill","epsilon","alphaMax","mergeTol","unit","minEdge","minTurn","minArea"}, every member
// optional (the single-colour "Suave" values when absent).
[[nodiscard]] TraceRequest traceRequestFromJson(std::string_view json);

// One path-editor request: {"op": "parse"|"nodeKind"|"moveNode"|"moveHandle"|"setNodeKind"|"split"|
// "deleteNode"|"nearest"|"sample", "d": path data, ...}; see engine/wasm/vector.cpp for each.
[[nodiscard]] std::string pathRequestJson(std::string_view request);

}  // namespace kp
