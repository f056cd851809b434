// Which file a `kpmodels` request names, and where the models live. Exactly four names are served,
// compared exactly; leading slashes are dropped and nothing else is interpreted, so no other file of
// the machine can be reached. The folder is `models` beside the executable when it exists, else the
// development fallback (the source tree's `models`, only in builds made with it); with neither,
// every request is a 404.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

/** Models run from 25 MB to 179 MB; anything far larger is not one of ours. */
constexpr uint64_t kMaxModelBytes = 512ull << 20;

/** The allowed name `uriPath` asks for ("//portrait.onnx" → "portrait.onnx"), or null. */
[[nodiscard]] std::optional<std::string_view> allowedModelName(std::string_view uriPath);

/** `executableDir`/models when it is a folder, else `fallback` (may be empty: no fallback). */
[[nodiscard]] std::optional<std::string> modelFolder(const std::optional<std::string>& executableDir,
                                                     const std::string& fallback,
                                                     const std::function<bool(const std::string&)>& isFolder);

}  // namespace kp
