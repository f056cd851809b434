/*
 * Turns the server's JSON manifest into the UpdateInfo offered for one platform key, using
 * json-glib for parsing. parseUpdateManifest reads strings through member, cleans the notes with
 * plainText and normalizes the date with formatPubDate. It then requires an https address and a
 * signature for that key. signedVersion serves the later download check, pulling the version out
 * of a signature's trusted comment.
 */
#include "host/update_manifest.h"

#include <json-glib/json-glib.h>

#include <cctype>
#include <memory>

#include "host/update_error.h"

namespace kp {
namespace {

constexpr size_t kMaxNotesBytes = 20000;
constexpr size_t kMaxUrlBytes = 2048;
constexpr size_t kMaxSignatureBytes = 4096;

// Absent and JSON null both give nullopt. Any non-string value throws instead of being coerced,
// which is how a numeric version is refused.
std::optional<std::string> member(JsonObject* o, const char* name) {
  JsonNode* n = json_object_get_member(o, name);
  if (!n || JSON_NODE_HOLDS_NULL(n)) return std::nullopt;
  if (!JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING)
    throw UpdateError(std::string("invalid update manifest: \"") + name + "\" is not a text");
  return std::string(json_node_get_string(n));
}

// Drops bytes below 0x20 except line feed and tab, while bytes from 0x80 up pass, so UTF-8 letters
// survive. Over the cap, the loop steps back past continuation bytes (10xxxxxx) and cuts before
// the lead byte, so no character is split.
std::string plainText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 || c == '\n' || c == '\t') out.push_back(c);
  }
  if (out.size() > kMaxNotesBytes) {
    size_t end = kMaxNotesBytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) >> 6) == 2) --end;  // UTF-8 boundary
    out.resize(end);
  }
  return out;
}

// A range running past the end is false, so a short string fails instead of matching partly.
bool digits(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

UpdateInfo parseUpdateManifest(std::string_view json, std::string_view platformKey) {
  if (json.size() > kMaxManifestBytes) throw UpdateError("invalid update manifest: too large");
  std::unique_ptr<JsonParser, decltype(&g_object_unref)> parser(json_parser_new(), g_object_unref);
  GError* error = nullptr;
  if (!json_parser_load_from_data(parser.get(), json.data(), static_cast<gssize>(json.size()), &error)) {
    std::string message = std::string("invalid update manifest: ") + (error ? error->message : "unreadable");
    g_clear_error(&error);
    throw UpdateError(message);
  }
  JsonNode* root = json_parser_get_root(parser.get());
  if (!root || !JSON_NODE_HOLDS_OBJECT(root)) throw UpdateError("invalid update manifest: not an object");
  JsonObject* o = json_node_get_object(root);
  UpdateInfo info;
  info.version = member(o, "version").value_or("");
  if (info.version.empty()) throw UpdateError("invalid update manifest: no version");
  if (auto notes = member(o, "notes")) info.notes = plainText(*notes);
  // An unparsable pub_date leaves date empty rather than refusing the manifest.
  if (auto date = member(o, "pub_date")) info.date = formatPubDate(*date);
  JsonNode* platforms = json_object_get_member(o, "platforms");
  if (!platforms || !JSON_NODE_HOLDS_OBJECT(platforms)) throw UpdateError("invalid update manifest: no platforms");
  const std::string key(platformKey);
  JsonNode* entry = json_object_get_member(json_node_get_object(platforms), key.c_str());
  if (!entry || !JSON_NODE_HOLDS_OBJECT(entry))
    throw UpdateError("the update manifest has no package for platform " + key);
  JsonObject* e = json_node_get_object(entry);
  info.url = member(e, "url").value_or("");
  info.signature = member(e, "signature").value_or("");
  // Only the requested platform's entry is read. An absent url becomes empty and fails the prefix
  // test with the same message as an http address.
  if (!info.url.starts_with("https://") || info.url.size() > kMaxUrlBytes)
    throw UpdateError("invalid update manifest: the package address must be https");
  if (info.signature.empty() || info.signature.size() > kMaxSignatureBytes)
    throw UpdateError("invalid update manifest: missing package signature");
  return info;
}

// Example: in "2026-12-01T10:00:00.5-03:00" the fraction is read from 19 to 21, and since 21 + 6
// equals the length 27, the offset "-03:00" is kept verbatim. A trailing Z becomes "+00:00", and
// anything else after the time is refused.
std::optional<std::string> formatPubDate(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS[.frac](Z|±HH:MM)
  if (!digits(s, 0, 4) || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' || !digits(s, 8, 2) ||
      (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2) || s[13] != ':' || !digits(s, 14, 2) ||
      s[16] != ':' || !digits(s, 17, 2))
    return std::nullopt;
  size_t at = 19;
  std::string time(s.substr(11, 8));
  if (at < s.size() && s[at] == '.') {
    size_t end = at + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    if (end == at + 1) return std::nullopt;
    time += s.substr(at, end - at);
    at = end;
  }
  std::string offset;
  if (at + 1 == s.size() && (s[at] == 'Z' || s[at] == 'z')) offset = "+00:00";
  else if (at + 6 == s.size() && (s[at] == '+' || s[at] == '-') && digits(s, at + 1, 2) && s[at + 3] == ':' &&
           digits(s, at + 4, 2))
    offset = std::string(s.substr(at));
  else
    return std::nullopt;
  return std::string(s.substr(0, 10)) + " " + time + " " + offset;
}

// Splits on each space or tab, so repeated separators give empty fields that simply fail to match.
// The first field that begins with "version:" and has text after it wins. The field after the
// final separator is still checked because the loop runs while at <= size.
std::optional<std::string> signedVersion(std::string_view comment) {
  for (size_t at = 0; at <= comment.size();) {
    size_t end = comment.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view field = comment.substr(at, end - at);
    if (field.starts_with("version:") && field.size() > 8) return std::string(field.substr(8));
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace kp
