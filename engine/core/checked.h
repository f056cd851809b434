// Size arithmetic that cannot wrap. Pixel counts and byte sizes are 64-bit everywhere because
// `size_t` is 32-bit in the wasm build; every product of sizes goes through `checkedMul`.
#pragma once
#include <cstdint>
#include <limits>

#include "engine/core/error.h"

namespace kp {

[[nodiscard]] inline int64_t checkedMul(int64_t a, int64_t b) {
  if (a < 0 || b < 0 || (a != 0 && b > std::numeric_limits<int64_t>::max() / a))
    throw UserError("Tamanho de imagem inválido.");
  return a * b;
}

}  // namespace kp
