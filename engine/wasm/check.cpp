// Exports of the print-check worker (KolmiCheck).
//
//   int32_t kp_check_run(const uint8_t* rgba, int32_t width, int32_t height,
//                        const char* paramsJson, uint32_t paramsLength)
//     rgba: width × height × 4 bytes, rows packed, straight (not premultiplied) alpha, copied by
//     the caller into module memory (malloc) and still owned by it.
//     paramsJson: UTF-8 {"nativeW": int, "nativeH": int, "widthCm": number, "minDetailMm": number}
//     (paramsLength bytes, no terminating NUL needed).
//     Returns 0 and leaves the report as JSON text in the result buffer (kp_result_ptr /
//     kp_result_size, then kp_result_release); non-zero with kp_error_message() on failure.
#include "engine/check/check_json.h"
#include "engine/check/print_check.h"
#include "engine/wasm/boundary.h"

KP_EXPORT int32_t kp_check_run(const uint8_t* rgba, int32_t width, int32_t height, const char* paramsJson,
                               uint32_t paramsLength) {
  return kp::wasm::guarded([&] {
    const kp::CheckParams params = kp::parseCheckParams({paramsJson, paramsLength});
    const int64_t bytes = width > 0 && height > 0 ? kp::checkedMul(kp::checkedMul(width, height), 4) : 0;
    const kp::RasterView image{{rgba, static_cast<size_t>(bytes)}, width, height, int64_t{width} * 4};
    kp::wasm::setResult(kp::checkReportJson(kp::checkPrint(image, params)));
  });
}
