// The findings of the print check and their Portuguese texts, from the measured numbers. Numbers
// in texts use the Brazilian format, except the two quoted constants (the speck area and the
// minimum detail), written as plain numbers with a decimal point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/check/check_types.h"
#include "engine/check/ink_mask.h"

namespace kp {

// What the passes counted, beside what the report already holds.
struct CheckMeasures {
  int32_t nativeW = 0;
  int64_t pixels = 0;  // analysed pixels, w × h
  AlphaCounts alpha;
  int64_t ink = 0, thin = 0;
};

// In order: resolution, background, halo, residue or specks, thin details.
[[nodiscard]] std::vector<CheckFinding> checkFindings(const CheckReport& report, const CheckMeasures& m);

// "25 × 18,8 cm · 102 DPI efetivos · transparente 40% · parcial 1,5%"
[[nodiscard]] std::string checkSummary(const CheckReport& report);

}  // namespace kp
