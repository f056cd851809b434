// The `extern "C"` edge of engine.wasm. Every export returns a status (0 = success); on failure
// the Portuguese message is read with kp_error_message(). Variable-size results (JSON text or bytes)
// are left in one result buffer owned by this edge and read with kp_result_ptr()/kp_result_size()
// before the next call. Nothing here computes: each export parses its arguments and calls the engine.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/error.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define KP_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define KP_EXPORT extern "C"
#endif

namespace kp::wasm {

void setError(std::string_view message);
void setResult(std::string_view bytes);
void setResult(std::string&& bytes);

inline constexpr const char* kOutOfMemory = "Memória insuficiente para esta imagem. Feche outras abas ou reduza a imagem.";

// Runs `body`, turning every exception into a status and a message.
template <class F>
int32_t guarded(F&& body) {
  try {
    body();
    return 0;
  } catch (const UserError& e) {
    setError(e.what());
  } catch (const std::bad_alloc&) {
    setError(kOutOfMemory);
  } catch (const std::exception& e) {
    setError(std::string("Erro interno: ") + e.what());
  }
  return 1;
}

}  // namespace kp::wasm
