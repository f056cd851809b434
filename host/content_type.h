// The media type of each file the host serves. WebKit decides from it whether a script may run as
// a module, whether WebAssembly may be compiled while streaming, and how a page is parsed, so it is
// an explicit table by extension; only a file whose extension says nothing is sniffed.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace kp {

/** "text/html; charset=utf-8", "application/wasm", …; "application/octet-stream" when unknown. */
[[nodiscard]] std::string_view contentTypeFor(std::string_view path, std::span<const uint8_t> bytes);

[[nodiscard]] bool isHtmlContentType(std::string_view contentType);

}  // namespace kp
