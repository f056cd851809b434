/*
 * Runs the update in three ordered steps that share a Pending. checkForUpdate fetches and parses
 * the manifest and records an offer newer than this build. downloadUpdate streams that offer's
 * package with Started, Progress and Finished events, checks its signature and signed version, and
 * stores the bytes tagged with the offer. installUpdate writes the stored bytes to a fresh private
 * folder and spawns them. A later check discards stored bytes, and install refuses bytes tagged
 * with another offer.
 */
#include "host/updater.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/json_text.h"
#include "host/minisign.h"
#include "host/semver.h"
#include "host/update_error.h"

extern char** environ;

namespace kp {
namespace {

constexpr uint64_t kDefaultProgressMs = 200;

// Clamped at 0 for a clock before the epoch, since 0 in DownloadReport means the step never
// happened.
uint64_t nowMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

SemVer requireVersion(const std::string& text, const char* what) {
  auto v = parseSemVer(text);
  if (!v) throw UpdateError(std::string("invalid version ") + what + ": \"" + text + "\"");
  return *v;
}

// write may store fewer bytes than asked, so the loop resumes at the offset reached; an
// interrupted call is retried.
void writeAll(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw UpdateError(std::string("could not write the installer: ") + strerror(errno));
    at += static_cast<size_t>(n);
  }
}

}  // namespace

std::optional<UpdateInfo> Pending::update() const {
  std::lock_guard lock(updateLock_);
  return update_;
}

void Pending::setUpdate(UpdateInfo info) {
  std::lock_guard lock(updateLock_);
  update_ = std::move(info);
}

void Pending::clearBytes() {
  std::lock_guard lock(bytesLock_);
  bytes_.reset();
}

void Pending::setBytes(VerifiedPackage package) {
  std::lock_guard lock(bytesLock_);
  bytes_ = std::move(package);
}

// The callback runs under bytesLock_, so setBytes or clearBytes on another thread waits for it.
// installUpdate does its whole file work and spawn inside it.
bool Pending::withBytes(const std::function<void(const VerifiedPackage&)>& use) const {
  std::lock_guard lock(bytesLock_);
  if (!bytes_) return false;
  use(*bytes_);
  return true;
}

std::optional<UpdateInfo> checkForUpdate(const UpdaterConfig& config, Pending& pending, const std::atomic<bool>& stop) {
  if (!config.endpoint.starts_with("https://")) throw UpdateError("the update endpoint is not configured");
  (void)parseMinisignPublicKey(config.publicKey);  // a build without a usable key offers no update
  std::string text;
  HttpLimits limits = config.limits;
  limits.maxBytes = kMaxManifestBytes;
  const long status = httpGet(config.endpoint, "application/json", limits,
                              {.onStatus = {}, .onChunk = [&](auto chunk) { text.append(chunk.begin(), chunk.end()); }},
                              stop);
  if (status < 200 || status > 299)
    throw UpdateError("Could not fetch the update manifest: the request failed with status: " + std::to_string(status));
  UpdateInfo info = parseUpdateManifest(text, config.platformKey);
  const bool newer = compareSemVer(requireVersion(info.version, "in the update manifest"),
                                   requireVersion(config.currentVersion, "of this build")) > 0;
  // Reached only after the parse and both version readings succeed, and before the newer test. So
  // such a check drops verified bytes even when it offers nothing newer, while the stored offer
  // changes only when newer.
  pending.clearBytes();
  if (!newer) return std::nullopt;
  pending.setUpdate(info);
  return info;
}

DownloadReport downloadUpdate(const UpdaterConfig& config, Pending& pending, std::optional<uint64_t> progressMs,
                              const UpdateEventSink& emit, const std::atomic<bool>& stop) {
  // A copy, so a check finishing on another thread mid-transfer does not change what these bytes
  // are verified and stored for.
  const std::optional<UpdateInfo> update = pending.update();
  if (!update) throw UpdateError("nenhuma atualização verificada");
  // Everything that can be refused before the transfer is refused before it.
  const MinisignPublicKey key = parseMinisignPublicKey(config.publicKey);
  const MinisignSignature sig = parseMinisignSignature(update->signature);
  const uint64_t intervalMs = progressMs.value_or(kDefaultProgressMs);
  DownloadReport report;
  report.requestedAt = nowMs();
  const auto started = std::chrono::steady_clock::now();
  auto lastProgress = started;
  // Bytes since the last Progress event; each event carries this delta, not a total. Example: at
  // the default 200 ms with 16 KiB chunks every 50 ms, every fourth chunk sends chunkLength 65536.
  uint64_t pendingBytes = 0;
  std::optional<uint64_t> contentLength;
  std::vector<uint8_t> bytes;
  auto send = [&](const std::string& json) {
    emit(json);
    ++report.events;
  };
  auto sendProgress = [&] {
    send("{\"event\":\"Progress\",\"data\":{\"chunkLength\":" + std::to_string(pendingBytes) + "}}");
    pendingBytes = 0;
    lastProgress = std::chrono::steady_clock::now();
  };
  HttpHandlers handlers;
  handlers.contentLength = &contentLength;
  handlers.onStatus = [](long status) {
    if (status < 200 || status > 299) throw UpdateError("Download request failed with status: " + std::to_string(status));
  };
  handlers.onChunk = [&](std::span<const uint8_t> chunk) {
    if (report.chunks++ == 0) {
      report.firstByteAt = nowMs();
      send(std::string("{\"event\":\"Started\",\"data\":{\"contentLength\":") +
           (contentLength ? std::to_string(*contentLength) : "null") + "}}");
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    pendingBytes += chunk.size();
    const auto elapsed = std::chrono::steady_clock::now() - lastProgress;
    if (intervalMs == 0 || elapsed >= std::chrono::milliseconds(intervalMs)) sendProgress();
  };
  HttpLimits limits = config.limits;
  // The package keeps the configured maxBytes. A failing status throws from onStatus, and any
  // throw here sends no Finished event and stores nothing.
  httpGet(update->url, "application/octet-stream", limits, handlers, stop);
  report.receivedAt = nowMs();
  // Flushes the unreported remainder so the Progress deltas add up to the bytes received.
  if (pendingBytes != 0) sendProgress();
  send("{\"event\":\"Finished\"}");

  verifyMinisign(key, sig, bytes);
  const std::optional<std::string> signedFor = signedVersion(sig.trustedComment);
  // Exact text equality: a comment without a version field gives null, which never matches, and
  // "1.0" does not match "1.0.0". Passing this check also makes *signedFor non-null below.
  if (signedFor != update->version)
    throw UpdateError("signature rejected: the package was signed for version " + signedFor.value_or("(none)") +
                      ", not " + update->version);
  if (compareSemVer(requireVersion(*signedFor, "in the signature"), requireVersion(config.currentVersion, "of this build")) <= 0)
    throw UpdateError("signature rejected: version " + *signedFor + " is not newer than " + config.currentVersion);
  report.verifiedAt = nowMs();
  report.bytes = bytes.size();
  pending.setBytes({*update, std::move(bytes)});
  return report;
}

void installUpdate(Pending& pending) {
  const std::optional<UpdateInfo> update = pending.update();
  if (!update) throw UpdateError("nenhuma atualização verificada");
  const bool held = pending.withBytes([&](const VerifiedPackage& package) {
    // The defaulted == compares every field, so after a check records a different offer these
    // bytes must be downloaded again.
    if (package.update != *update) throw UpdateError("o pacote ainda não foi baixado e conferido");
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolmipro-update-XXXXXX";
    if (!mkdtemp(dir.data())) throw UpdateError(std::string("could not create the installer folder: ") + strerror(errno));
    // The version was checked as a semantic version: only [0-9A-Za-z.+-], safe in a file name.
    const std::string path = dir + "/kolmipro-desktop-" + update->version + "-installer";
    // O_EXCL with O_NOFOLLOW fails if anything, a symbolic link included, already sits at the
    // path; 0700 lets only the owner read, write and execute it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (fd < 0) throw UpdateError(std::string("could not write the installer: ") + strerror(errno));
    try {
      writeAll(fd, package.bytes);
      if (::fsync(fd) != 0) throw UpdateError(std::string("could not write the installer: ") + strerror(errno));
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    // The descriptor is already closed here, since Linux will not execute a file that is still
    // open for writing.
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t files;
    posix_spawnattr_init(&attr);
    // POSIX_SPAWN_SETSID puts the installer in a new session, detached from the host's controlling
    // terminal and process group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_init(&files);
    for (int out : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, out, "/dev/null", out == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string passive = "--passive";
    char* argv[] = {const_cast<char*>(path.c_str()), passive.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error code instead of setting errno, hence strerror(failed).
    if (failed != 0) throw UpdateError(std::string("could not start the installer: ") + strerror(failed));
  });
  if (!held) throw UpdateError("o pacote ainda não foi baixado e conferido");
}

std::string downloadReportJson(const DownloadReport& r) {
  auto field = [](const char* name, uint64_t v) { return std::string("\"") + name + "\":" + std::to_string(v); };
  return "{" + field("bytes", r.bytes) + "," + field("chunks", r.chunks) + "," + field("events", r.events) + "," +
         field("requestedAt", r.requestedAt) + "," + field("firstByteAt", r.firstByteAt) + "," +
         field("receivedAt", r.receivedAt) + "," + field("verifiedAt", r.verifiedAt) + "}";
}

std::string updateInfoJson(const std::optional<UpdateInfo>& info) {
  // Only version, notes and date are exposed; absent ones become JSON null.
  if (!info) return "null";
  return "{\"version\":" + jsonString(info->version) + ",\"notes\":" + (info->notes ? jsonString(*info->notes) : "null") +
         ",\"date\":" + (info->date ? jsonString(*info->date) : "null") + "}";
}

}  // namespace kp
