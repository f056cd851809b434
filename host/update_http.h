// HTTPS GET for the updater (libcurl): HTTPS only, redirects included; a connect timeout and an idle
// timeout (the transfer stops when less than 1 byte/s arrives for that long); a byte cap checked
// against Content-Length before the body and against the running total while it arrives. Errors are
// UpdateError with English texts that keep the words the interface maps: every network failure says
// "request" and, where known, "dns", "connect", "tls"/"certificate" or "timed out".
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kp {

struct HttpLimits {
  uint64_t maxBytes = 0;
  long connectTimeoutS = 15;
  long idleTimeoutS = 30;
  std::string caFile;  // empty: the system's certificate store
};

struct HttpHandlers {
  /** Called with the status before any chunk; throw to refuse the answer. */
  std::function<void(long status)> onStatus;
  std::function<void(std::span<const uint8_t> chunk)> onChunk;
  /** The Content-Length of the final answer when it is a plain decimal number (optional "+"). */
  std::optional<uint64_t>* contentLength = nullptr;
};

/** Runs the request to its end; returns the final status. `stop` aborts it (an UpdateError). */
long httpGet(const std::string& url, const std::string& accept, const HttpLimits& limits, const HttpHandlers& handlers,
             const std::atomic<bool>& stop);

/** "Content-Length" value rule: digits with an optional leading "+", else null. */
[[nodiscard]] std::optional<uint64_t> parseContentLength(std::string_view value);

}  // namespace kp
