#include "engine/wasm/boundary.h"

namespace {
std::string gError;
std::string gResult;
}  // namespace

namespace kp::wasm {
void setError(std::string_view message) { gError.assign(message); }
void setResult(std::string_view bytes) { gResult.assign(bytes); }
void setResult(std::string&& bytes) { gResult = std::move(bytes); }
}  // namespace kp::wasm

KP_EXPORT const char* kp_error_message() { return gError.c_str(); }
KP_EXPORT const char* kp_result_ptr() { return gResult.data(); }
KP_EXPORT uint32_t kp_result_size() { return static_cast<uint32_t>(gResult.size()); }
// Drops a large result once JavaScript has copied it, so module memory is reused.
KP_EXPORT void kp_result_release() { std::string().swap(gResult); }
