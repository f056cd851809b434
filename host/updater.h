// Signed self-update: check the manifest, download and verify the package, install it.
// Linux package: one self-contained installer executable per release (platform key
// "linux-x86_64" or "linux-aarch64" in the manifest). Installing writes it to a fresh private
// folder (mkdtemp, 0700) and starts it detached in its own session with the single argument
// "--passive": the installer then shows only its progress, asks nothing, replaces the installed
// application and starts the new version; the running host closes its window and exits 0.
// Nothing is installed unless the bytes were verified in this process for the very update the last
// check found, and a package is accepted only when its signed trusted comment names the offered
// version and that version is newer than the running one (no downgrade or replay of an old package).
// `check` and `download` run off the main thread; `Pending`'s two slots each have their own lock,
// never held during a transfer and never both at once.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/update_http.h"
#include "host/update_manifest.h"

namespace kp {

struct UpdaterConfig {
  std::string endpoint;        // https address of "/downloads/desktop/latest.json"
  std::string publicKey;       // minisign public key setting (base64 of the key file text)
  std::string platformKey;     // "linux-x86_64"
  std::string currentVersion;  // "0.1.4-beta"
  HttpLimits limits;           // maxBytes caps the package
};

struct VerifiedPackage {
  UpdateInfo update;  // what the bytes were verified for
  std::vector<uint8_t> bytes;
};

class Pending {
 public:
  [[nodiscard]] std::optional<UpdateInfo> update() const;
  void setUpdate(UpdateInfo info);
  void clearBytes();
  void setBytes(VerifiedPackage package);
  /** Runs `use` on the package while holding the bytes lock; false when the slot is empty. */
  bool withBytes(const std::function<void(const VerifiedPackage&)>& use) const;

 private:
  mutable std::mutex updateLock_;
  std::optional<UpdateInfo> update_;
  mutable std::mutex bytesLock_;
  std::optional<VerifiedPackage> bytes_;
};

struct DownloadReport {
  uint64_t bytes = 0, chunks = 0, events = 0;
  uint64_t requestedAt = 0, firstByteAt = 0, receivedAt = 0, verifiedAt = 0;  // ms since 1970, 0 = never
};

/** Event JSON texts ({"event":"Started","data":{…}}) for the page; called on the download's thread. */
using UpdateEventSink = std::function<void(const std::string& eventJson)>;

/** The newer update, or null. Throws UpdateError. */
std::optional<UpdateInfo> checkForUpdate(const UpdaterConfig& config, Pending& pending, const std::atomic<bool>& stop);

/** `progressMs` null means 200 ms; 0 reports every chunk. Throws UpdateError (or the Portuguese slot text). */
DownloadReport downloadUpdate(const UpdaterConfig& config, Pending& pending, std::optional<uint64_t> progressMs,
                              const UpdateEventSink& emit, const std::atomic<bool>& stop);

/** Writes the verified installer and starts it detached; the caller then ends the process. Throws. */
void installUpdate(Pending& pending);

[[nodiscard]] std::string downloadReportJson(const DownloadReport& report);
[[nodiscard]] std::string updateInfoJson(const std::optional<UpdateInfo>& info);

}  // namespace kp
