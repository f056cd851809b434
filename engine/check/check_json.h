// The report as JSON text for the interface: the report's fields with their names, plus
// `summary` (the dialog's summary line) and each finding's `severityLabel`, so every number shown
// to the user is formatted here, once.
#pragma once
#include <string>

#include "engine/check/check_types.h"

namespace kp {

[[nodiscard]] std::string checkReportJson(const CheckReport& report);

}  // namespace kp
