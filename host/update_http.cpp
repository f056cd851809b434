/*
 * Performs the updater's HTTPS GET with libcurl, passing the status and body chunks to the
 * caller's handlers while enforcing the byte cap and cancellation. Each call builds one Transfer
 * that the header, body and progress callbacks share: onHeader keeps the Content-Length of the
 * latest response, announce reports the status once before the first chunk, and onBody adds up the
 * bytes. Exceptions cannot pass back through libcurl's callbacks, so a failure is stored and
 * rethrown after curl_easy_perform returns.
 */
#include "host/update_http.h"

#include <curl/curl.h>

#include <cstring>
#include <exception>
#include <memory>

#include "host/update_error.h"

namespace kp {
namespace {

struct Transfer {
  const HttpLimits& limits;
  const HttpHandlers& handlers;
  const std::atomic<bool>& stop;
  CURL* curl = nullptr;
  bool statusSeen = false;
  uint64_t received = 0;
  std::optional<uint64_t> contentLength;
  std::exception_ptr failure;  // thrown by a handler; rethrown after curl returns
};

void refuseIfTooLarge(const Transfer& t, uint64_t bytes) {
  if (bytes > t.limits.maxBytes)
    throw UpdateError("the update package is too large: " + std::to_string(bytes) + " bytes (the limit is " +
                      std::to_string(t.limits.maxBytes) + ")");
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Each status line starts a new response, so a redirect's length is forgotten and never applied
  // to the final answer.
  if (line.starts_with("HTTP/")) t.contentLength.reset();  // a new answer (after a redirect)
  constexpr std::string_view kName = "content-length:";
  // The header name is matched without regard to case, and the line must be longer than the name
  // itself.
  if (line.size() > kName.size() && strncasecmp(line.data(), kName.data(), kName.size()) == 0) {
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    // An invalid value leaves the length null, so only the running total limits that body.
    t.contentLength = parseContentLength(line);
  }
  return size * count;
}

void announce(Transfer& t) {
  // `statusSeen` makes every call after the first do nothing, including the one after curl
  // returns.
  if (t.statusSeen) return;
  t.statusSeen = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (t.handlers.contentLength) *t.handlers.contentLength = t.contentLength;
  if (t.handlers.onStatus) t.handlers.onStatus(status);
  // Only a successful response is refused early: with a 512 MiB cap, a Content-Length of 600 MiB
  // throws before any chunk arrives.
  if (status >= 200 && status < 300 && t.contentLength) refuseIfTooLarge(t, *t.contentLength);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  try {
    announce(t);
    // The running total catches bodies that have no Content-Length or send more than it stated.
    t.received += size * count;
    refuseIfTooLarge(t, t.received);
    t.handlers.onChunk({reinterpret_cast<const uint8_t*>(data), size * count});
    return size * count;
  } catch (...) {
    t.failure = std::current_exception();
    // Returning CURL_WRITEFUNC_ERROR makes curl stop, and httpGet rethrows the stored exception.
    return CURL_WRITEFUNC_ERROR;
  }
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return aborts the transfer, which curl reports as CURLE_ABORTED_BY_CALLBACK.
  return static_cast<Transfer*>(user)->stop.load() ? 1 : 0;
}

std::string networkError(CURLcode code, const char* detail) {
  const char* kind = "network error";
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: kind = "dns error"; break;
    case CURLE_COULDNT_CONNECT: kind = "connect error"; break;
    case CURLE_OPERATION_TIMEDOUT: kind = "timed out"; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: kind = "tls error: certificate not trusted"; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED: kind = "tls error"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: kind = "network error: only https is allowed"; break;
    default: break;
  }
  // Uses curl's error-buffer detail when it was filled, else curl's generic text; each message
  // contains "request" so the interface can map it.
  return std::string("error sending request: ") + kind + ": " + (detail[0] ? detail : curl_easy_strerror(code));
}

}  // namespace

std::optional<uint64_t> parseContentLength(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  // A lone "+" leaves nothing and gives null; 19 digits at most keep the value from overflowing.
  if (value.empty() || value.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

long httpGet(const std::string& url, const std::string& accept, const HttpLimits& limits, const HttpHandlers& handlers,
             const std::atomic<bool>& stop) {
  // Initialization runs once for the process and its result is kept, so a failed start makes every
  // later call throw.
  static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (ready != CURLE_OK) throw UpdateError("network error: the request library failed to start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, ("Accept: " + accept).c_str()), curl_slist_free_all);
  if (!curl || !headers) throw UpdateError("network error: could not prepare the request");
  Transfer t{limits, handlers, stop, nullptr, false, 0, std::nullopt, nullptr};
  t.curl = curl.get();
  // The error buffer is filled by curl during the transfer and must stay alive until perform
  // returns.
  char detail[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Restricting both the first request and redirects to https makes any other scheme fail as an
  // unsupported protocol.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, "KolmiPro-Desktop-updater");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutS);
  // A 1 byte/s floor sustained for idleTimeoutS seconds is what makes the idle timeout.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.idleTimeoutS);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (!limits.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, limits.caFile.c_str());
  const CURLcode code = curl_easy_perform(c);
  // A stored handler failure takes precedence over curl's own code, which in that case only says
  // the write was refused.
  if (t.failure) std::rethrow_exception(t.failure);
  if (code == CURLE_ABORTED_BY_CALLBACK) throw UpdateError("network error: the request was cancelled");
  if (code != CURLE_OK) throw UpdateError(networkError(code, detail));
  // When the body was empty, onBody never ran, so the status is announced here; otherwise this
  // call does nothing.
  announce(t);  // an answer without a body
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace kp
