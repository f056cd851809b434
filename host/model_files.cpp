/*
 * Maps a request path to one of four fixed model names and picks the folder models are read from,
 * with the folder test supplied by the caller.
 */
#include "host/model_files.h"

namespace kp {

std::optional<std::string_view> allowedModelName(std::string_view uriPath) {
  while (!uriPath.empty() && uriPath.front() == '/') uriPath.remove_prefix(1);
  for (std::string_view name : {"standard.onnx", "light.onnx", "portrait.onnx", "general.onnx"})
    if (uriPath == name) return name;
  return std::nullopt;
}

std::optional<std::string> modelFolder(const std::optional<std::string>& executableDir, const std::string& fallback,
                                       const std::function<bool(const std::string&)>& isFolder) {
  if (executableDir) {
    const std::string beside = *executableDir + "/models";
    if (isFolder(beside)) return beside;
  }
  if (fallback.empty()) return std::nullopt;
  return fallback;
}

}  // namespace kp
