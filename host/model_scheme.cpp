// kpmodels://models/<name>: the four AI models, streamed from disk. The file is opened and checked
// on the main thread (open with O_NONBLOCK so a FIFO cannot hang it, then fstat: only a regular file
// within kMaxModelBytes is served) and its bytes are read 1 MiB at a time off the main thread as
// WebKit pulls them (model_stream.h), so a 179 MB model never sits in memory nor freezes the window. Every answer carries the same
// four headers; every failure is a 404 with an empty body.
#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "host/host_state.h"
#include "host/model_files.h"
#include "host/model_stream.h"

namespace kp {
namespace {

const HeaderList& modelHeaders() {
  static const HeaderList list{{"Content-Type", "application/octet-stream"},
                               {"Access-Control-Allow-Origin", "*"},
                               {"Cross-Origin-Resource-Policy", "cross-origin"},
                               {"Cache-Control", "no-store"}};
  return list;
}

std::optional<std::string> executableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::nullopt;
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// An open descriptor of a regular file of at most kMaxModelBytes, or -1.
int openModel(const std::string& path, uint64_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxModelBytes) {
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  int fd = -1;
  uint64_t size = 0;
  if (const auto name = allowedModelName(webkit_uri_scheme_request_get_path(request) ?: "/")) {
    const auto folder = modelFolder(executableDir(), host.config.modelsFallbackDir,
                                    [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_DIR) != 0; });
    if (folder) fd = openModel(*folder + "/" + std::string(*name), size);
  }
  GInputStream* stream = fd >= 0 ? newModelStream(fd) : g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(fd >= 0 ? size : 0));
  const int status = fd >= 0 ? 200 : 404;
  webkit_uri_scheme_response_set_status(response, status, fd >= 0 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [k, v] : modelHeaders()) soup_message_headers_append(headers, k.c_str(), v.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (host.observer.schemeAnswered)
    host.observer.schemeAnswered(webkit_uri_scheme_request_get_uri(request), status, modelHeaders(), fd >= 0 ? size : 0);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void registerModelScheme(Host& host, WebKitWebContext* context) { registerSecureScheme(host, context, "kpmodels", onRequest); }

}  // namespace kp
