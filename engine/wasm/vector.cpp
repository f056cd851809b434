// Exports of the vectorise worker ("vetorizacao") and of the vector editor. Texts cross as UTF-8
// bytes copied by the caller into module memory (pointer + length, no terminating NUL needed, still
// owned by the caller); results are left in the result buffer (kp_result_ptr / kp_result_size, then
// kp_result_release); every export returns 0, or non-zero with kp_error_message() holding the
// Portuguese message.
//
//   int32_t kp_vector_import(const char* svg, uint32_t length)
//     SVG import and sanitiser. Result: {"document": {"width","height","viewBox":[x,y,w,h],
//     "title"?,"objects":[{"id","name"?,"d","fill","fillRule"?,"fillOpacity"?,"opacity"?,"stroke"?,
//     "strokeWidth"?,"strokeOpacity"?,"strokeLinejoin"?,"strokeLinecap"?,"transform"?,"hidden"?}]},
//     "skipped": {"reason": count}}.
//   int32_t kp_vector_validate(const char* svg, uint32_t length)
//     Output validator; never fails. Result: {"ok","errors":[the first 100 texts],"errorCount","paths","colors",
//     "viewBox":[4]|null,"width":text|null,"height":text|null}.
//   int32_t kp_vector_write(const char* documentJson, uint32_t length, const char* optionsJson,
//                           uint32_t optionsLength)
//     SVG writer. documentJson as "document" above; options {"credit"?,"includeHidden"?}.
//     Result: the SVG text.
//   int32_t kp_vector_trace(const float* map, int32_t width, int32_t height, const char* paramsJson,
//                           uint32_t paramsLength)
//     Contour tracer. map: width × height coverage values 0..1, row-major. params {"fill"?,
//     "epsilon"?,"alphaMax"?,"mergeTol"?,"unit"?,"minEdge"?,"minTurn"? (radians),"minArea"?}.
//     Result: the tracer's SVG text (input of kp_vector_normalise).
//   int32_t kp_vector_normalise(const char* svg, uint32_t length, const char* optionsJson,
//                               uint32_t optionsLength)
//     Output normaliser. options {"widthMm"?,"heightMm"?,"palette"?:[[r,g,b]],
//     "tracer"?:"color"|"contour"}. Result: {"svg": text, "stats": {"paths","colors","commands",
//     "bytes","viewWidth","viewHeight"}}.
//   int32_t kp_vector_path(const char* requestJson, uint32_t length)
//     Path editor operations on path data "d" (numbers written with three decimals):
//       {"op":"parse","d"}                                   -> {"path":{"subpaths":[{"start":[x,y],
//                                                               "closed","segments":[{"c1"?,"c2"?,"to"}]}],
//                                                               "arcsConverted"},"d"}
//       {"op":"nodeKind","d","subpath","node"}               -> {"kind","position":[x,y]}
//       {"op":"moveNode","d","subpath","node","to":[x,y]}    -> {"d"}
//       {"op":"moveHandle","d","subpath","node","side":"in"|"out","to":[x,y],"kind"?} -> {"d"}
//       {"op":"setNodeKind","d","subpath","node","kind":"corner"|"smooth"|"symmetric"} -> {"d"}
//       {"op":"split","d","subpath","segment","t"}           -> {"d"}
//       {"op":"deleteNode","d","subpath","node"}             -> {"d","selection":{"subpath","node"}}
//       {"op":"nearest","d","point":[x,y]}                   -> {"subpath","segment","t","point","distance"}
//       {"op":"sample","d","max"}                            -> {"points":[[x,y]],"total"}
//
// The vectorise run, in three calls so that the worker reports its phases and times the tracing;
// the prepared work and the traced text stay here between the calls (one run at a time):
//   int32_t kp_vectorise_plan(const char* analysisJson, uint32_t length, const char* settingsJson,
//                             uint32_t settingsLength)
//     Result: the plan JSON built from the analysis and the settings (vectorise_json.h).
//   int32_t kp_vectorise_source_side(const char* analysisJson, uint32_t length, const char* planJson,
//                                    uint32_t planLength, double nativeLong)
//     Result: the longer side at which to read the original again for the run, 0 for none
//     (vectoriseSourceSide in vectorise_plan.h).
//   int32_t kp_vectorise_prepare(const uint8_t* rgba, int32_t width, int32_t height,
//                                const char* analysisJson, uint32_t length, const char* planJson,
//                                uint32_t planLength)
//     The source pixels (RGBA, copied by the call) are prepared for the plan's pipeline.
//   int32_t kp_vectorise_trace()    the prepared work is traced.
//   int32_t kp_vectorise_finish(double widthMm, double heightMm)
//     Normalised and validated. Result: {"svg","stats":{…},"workWidth","workHeight"}.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/checked.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/svg_writer.h"
#include "engine/vector/vector_json.h"
#include "engine/vector/vectorise.h"
#include "engine/vector/vectorise_json.h"
#include "engine/wasm/boundary.h"

KP_EXPORT int32_t kp_vector_import(const char* svg, uint32_t length) {
  return kp::wasm::guarded([&] { kp::wasm::setResult(kp::importResultJson(kp::importSvg({svg, length}))); });
}

KP_EXPORT int32_t kp_vector_validate(const char* svg, uint32_t length) {
  return kp::wasm::guarded([&] { kp::wasm::setResult(kp::validationJson(kp::validateSvg({svg, length}))); });
}

KP_EXPORT int32_t kp_vector_write(const char* documentJson, uint32_t length, const char* optionsJson,
                                  uint32_t optionsLength) {
  return kp::wasm::guarded([&] {
    kp::wasm::setResult(kp::writeSvg(kp::documentFromJson({documentJson, length}),
                                     kp::writeOptionsFromJson({optionsJson, optionsLength})));
  });
}

KP_EXPORT int32_t kp_vector_trace(const float* map, int32_t width, int32_t height, const char* paramsJson,
                                  uint32_t paramsLength) {
  return kp::wasm::guarded([&] {
    const kp::TraceRequest request = kp::traceRequestFromJson({paramsJson, paramsLength});
    const int64_t count = width > 0 && height > 0 ? kp::checkedMul(width, height) : 0;
    const kp::CoverageMap coverage{{map, static_cast<size_t>(count)}, width, height};
    kp::wasm::setResult(kp::traceToSvg(coverage, request.fill, request.params));
  });
}

KP_EXPORT int32_t kp_vector_normalise(const char* svg, uint32_t length, const char* optionsJson,
                                      uint32_t optionsLength) {
  return kp::wasm::guarded([&] {
    kp::wasm::setResult(
        kp::normalisedJson(kp::normaliseTracerSvg({svg, length}, kp::normaliseOptionsFromJson({optionsJson, optionsLength}))));
  });
}

KP_EXPORT int32_t kp_vector_path(const char* requestJson, uint32_t length) {
  return kp::wasm::guarded([&] { kp::wasm::setResult(kp::pathRequestJson({requestJson, length})); });
}

namespace {
std::optional<kp::VectoriseJob> vectoriseJob;  // between kp_vectorise_prepare and kp_vectorise_finish
std::string vectoriseTraced;
}  // namespace

KP_EXPORT int32_t kp_vectorise_plan(const char* analysisJson, uint32_t length, const char* settingsJson,
                                    uint32_t settingsLength) {
  return kp::wasm::guarded([&] {
    kp::wasm::setResult(kp::vectorisePlanToJson(kp::buildVectorisePlan(
        kp::vectoriseAnalysisFromJson({analysisJson, length}), kp::vectoriseSettingsFromJson({settingsJson, settingsLength}))));
  });
}

KP_EXPORT int32_t kp_vectorise_source_side(const char* analysisJson, uint32_t length, const char* planJson,
                                           uint32_t planLength, double nativeLong) {
  return kp::wasm::guarded([&] {
    const double native = std::isfinite(nativeLong) ? std::clamp(nativeLong, 1.0, 1e9) : 1e9;  // an opened SVG: any size
    const int32_t side = kp::vectoriseSourceSide(kp::vectoriseAnalysisFromJson({analysisJson, length}),
                                                 kp::vectorisePlanFromJson({planJson, planLength}), static_cast<int64_t>(native));
    kp::wasm::setResult(std::to_string(side));
  });
}

KP_EXPORT int32_t kp_vectorise_prepare(const uint8_t* rgba, int32_t width, int32_t height, const char* analysisJson,
                                       uint32_t length, const char* planJson, uint32_t planLength) {
  return kp::wasm::guarded([&] {
    vectoriseJob.reset();
    vectoriseTraced.clear();
    const int64_t bytes = width > 0 && height > 0 ? kp::checkedMul(kp::checkedMul(width, height), 4) : 0;
    const kp::RasterView src{{rgba, static_cast<size_t>(bytes)}, width, height, int64_t{width} * 4};
    vectoriseJob = kp::prepareVectorise(src, kp::vectoriseSource(kp::vectoriseAnalysisFromJson({analysisJson, length})),
                                        kp::vectorisePlanFromJson({planJson, planLength}));
  });
}

KP_EXPORT int32_t kp_vectorise_trace() {
  return kp::wasm::guarded([&] {
    if (!vectoriseJob) throw kp::UserError("Nada preparado para vetorizar.");
    vectoriseTraced = kp::traceVectorise(*vectoriseJob);
  });
}

KP_EXPORT int32_t kp_vectorise_finish(double widthMm, double heightMm) {
  return kp::wasm::guarded([&] {
    if (!vectoriseJob) throw kp::UserError("Nada preparado para vetorizar.");
    const kp::VectoriseJob job = std::move(*vectoriseJob);
    vectoriseJob.reset();
    const std::string traced = std::move(vectoriseTraced);
    vectoriseTraced.clear();
    const double w = std::isfinite(widthMm) && widthMm > 0 ? widthMm : 0, h = std::isfinite(heightMm) && heightMm > 0 ? heightMm : 0;
    kp::wasm::setResult(kp::vectoriseResultJson(kp::finishVectorise(traced, job, w, h), job));
  });
}
