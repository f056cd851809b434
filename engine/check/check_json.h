// The print check's JSON at the worker edge. In: the settings {"nativeW", "nativeH", "widthCm",
// "minDetailMm"}. Out: the report's fields with their names, plus `summary` (the dialog's summary
// line) and each finding's `severityLabel`, so every number shown to the user is formatted here.
#pragma once
#include <string>
#include <string_view>

#include "engine/check/check_types.h"

namespace kp {

// Throws UserError("Parâmetros inválidos para o KolmiCheck.") on bad JSON, a missing field or a
// native size that is not a whole number from 1 to 10⁹ (ranges are checked by checkPrint).
[[nodiscard]] CheckParams parseCheckParams(std::string_view json);

[[nodiscard]] std::string checkReportJson(const CheckReport& report);

}  // namespace kp
