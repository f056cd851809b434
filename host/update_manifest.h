// The update server's static manifest ("/downloads/desktop/latest.json"):
//   {"version": "0.1.5", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<base64 of the .minisig text>"}}}
// Outside input: the text is capped, the package address must be HTTPS, the notes are kept as plain
// text (control characters other than line feed and tab dropped, capped). A package is bound to its
// version by the signature's trusted comment, which must carry "version:<version>" as one of its
// tab- or space-separated fields; minisign signs that comment, so a server cannot offer an older
// signed package under a newer number.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

constexpr uint64_t kMaxManifestBytes = 256 * 1024;

/** What one update is: a check finds it, a download verifies bytes for exactly this. */
struct UpdateInfo {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // "2026-12-01 10:00:00 +00:00"
  std::string url;
  std::string signature;
  bool operator==(const UpdateInfo&) const = default;
};

/** The manifest's offer for `platformKey`. Throws UpdateError naming what is wrong. */
[[nodiscard]] UpdateInfo parseUpdateManifest(std::string_view json, std::string_view platformKey);

/** RFC 3339 ("2026-12-01T10:00:00.5-03:00") as "2026-12-01 10:00:00.5 -03:00"; null when unparsable. */
[[nodiscard]] std::optional<std::string> formatPubDate(std::string_view rfc3339);

/** The "version:" field of a trusted comment, or null. */
[[nodiscard]] std::optional<std::string> signedVersion(std::string_view trustedComment);

}  // namespace kp
