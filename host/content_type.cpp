/*
 * Picks a media type for a served file. The extension after the last dot of the last path segment
 * is lowercased and looked up in a fixed table. The leading bytes are sniffed only when there is
 * no extension or it is not in the table. isHtmlContentType checks only the "text/html" prefix, so
 * it also accepts the charset form.
 */
#include "host/content_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kp {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Matching is exact on the lowercased extension, so "tar.gz" style names are judged by their last
// part only.
constexpr ExtensionType kTypes[] = {
    {"html", "text/html; charset=utf-8"},  {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"}, {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},    {"json", "application/json"},
    {"map", "application/json"},           {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},              {"png", "image/png"},
    {"jpg", "image/jpeg"},                 {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},                {"gif", "image/gif"},
    {"ico", "image/x-icon"},               {"onnx", "application/octet-stream"},
    {"woff2", "font/woff2"},               {"woff", "font/woff"},
    {"ttf", "font/ttf"},                   {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},  {"md", "text/plain; charset=utf-8"},
};

// Compares bytes to the prefix one by one; a span shorter than the prefix never matches.
bool startsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

std::string_view sniff(std::span<const uint8_t> bytes) {
  // The length 4 is given explicitly because this signature begins with a NUL, which would end a
  // plain string literal.
  if (startsWith(bytes, std::string_view("\0asm", 4))) return "application/wasm";
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (startsWith(bytes, "\xff\xd8\xff")) return "image/jpeg";
  if (startsWith(bytes, "GIF8")) return "image/gif";
  // A RIFF container counts as WebP only with "WEBP" at offset 8; the size check keeps subspan(8)
  // and its 4-byte compare in range.
  if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && startsWith(bytes.subspan(8), "WEBP")) return "image/webp";
  if (startsWith(bytes, "wOF2")) return "font/woff2";
  // Markup: skip leading white space, then compare case-insensitively.
  size_t i = 0;
  while (i < bytes.size() && i < 512 && std::isspace(bytes[i])) ++i;
  // At most 16 lowercased bytes after up to 512 skipped white-space bytes are compared, e.g. "
  // <HTML>" gives head "<html>" and so text/html.
  std::string head;
  for (size_t j = i; j < bytes.size() && head.size() < 16; ++j) head.push_back(static_cast<char>(std::tolower(bytes[j])));
  if (head.starts_with("<!doctype html") || head.starts_with("<html")) return "text/html; charset=utf-8";
  if (head.starts_with("<svg") || head.starts_with("<?xml")) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace

std::string_view contentTypeFor(std::string_view path, std::span<const uint8_t> bytes) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Rejects a name ending in a dot such as "a."; ".hidden" still yields the extension "hidden".
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    // e.g. "img/Photo.PNG" gives "png" and so "image/png", whatever the bytes are.
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& t : kTypes)
      if (t.extension == ext) return t.type;
  }
  return sniff(bytes);
}

bool isHtmlContentType(std::string_view contentType) { return contentType.starts_with("text/html"); }

}  // namespace kp
