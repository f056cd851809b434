// The optimiser ("Otimização máxima"): from the conventional and the current arrangements, a seeded
// search over placement orders, by ink and by boxes, for the sheet that places every copy on the
// least film. Reproducible: the random source is Mulberry32 in exact 32-bit arithmetic (the same
// numbers natively and in wasm) and, with no clock given, only `attempts` bounds the search, so the
// result never depends on the machine's speed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/gangsheet/sheet_model.h"

namespace kp {

// Mulberry32: state advanced by 0x6D2B79F5, mixed, divided by 2^32 into [0, 1).
class Mulberry32 {
 public:
  explicit Mulberry32(uint32_t seed) : state_(seed) {}
  [[nodiscard]] double next();

 private:
  uint32_t state_;
};

struct OptimiseOptions {
  int32_t attempts = 240;
  double budgetMs = 10'000;
  uint32_t seed = 1;
  std::function<double()> nowMs;  // a clock in ms; none: the budget is not checked (attempts only)
  std::function<bool()> cancelled;
  std::function<void(double fraction, const std::string& label)> progress;
};

struct OptimiseCandidate {
  std::string id;  // "convencional", "atual" or "otimizado"
  std::string label;
  double lengthMm = 0;
  int64_t placed = 0;
  bool complete = false;
  bool operator==(const OptimiseCandidate&) const = default;
};

struct OptimiseReport {
  int64_t requested = 0;
  std::vector<OptimiseCandidate> candidates;
  std::string chosen;
  int64_t attempts = 0;  // layout runs
  bool timedOut = false;
  double ms = 0;
  std::string method;  // "caixas" or "contorno"
  bool comparable = false;
};

struct Optimised {
  GangLayout layout;
  OptimiseReport report;
};

// Throws UserError("Otimização cancelada") when cancelled, or beyond kMaxSheetCopies copies.
[[nodiscard]] Optimised optimiseSheet(const std::vector<GangItem>& items, const GangRoll& roll, const std::vector<GangArt>& arts,
                                      const OptimiseOptions& options = {});

}  // namespace kp
