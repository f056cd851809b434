/*
 * Writes a file that the page sends in pieces. saveStreamOpen shows the save dialog; on acceptance
 * a hidden temporary file is created beside the chosen path and registered in host.streams under a
 * fresh id. Each piece arrives as a POST on the app scheme: answerSaveStreamPiece checks that its
 * offset equals the bytes written so far and appends its body. saveStreamFinish checks the total,
 * then closes and renames the temporary file over the chosen name. A mismatch, failed write, abort
 * or abandonSaveStreams removes the stream through discard, which unlinks its temporary file.
 */
#include "host/save_stream.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "host/file_dialogs.h"
#include "host/json_text.h"
#include "host/save_flow.h"

namespace kp {
namespace {

constexpr char kPiecePrefix[] = "/.save/";
// A single POST body over 64 MiB is refused.
constexpr gsize kMaxPieceBytes = gsize{64} << 20;  // the page sends a few MB at a time
// Size of the buffer each body is read through.
constexpr gsize kReadBytes = gsize{1} << 20;

template <class T>
using GOwned = std::unique_ptr<T, decltype(&g_free)>;

std::string errorJson(const std::string& reason) { return "{\"kind\":\"error\",\"reason\":" + jsonString(reason) + "}"; }

std::string writeFailure(int error) { return std::string("não foi possível gravar o arquivo (") + g_strerror(error) + ")"; }

// An unknown id is a no-op, so a second call for the same stream does nothing.
void discard(Host& host, int id) {
  const auto it = host.streams.find(id);
  if (it == host.streams.end()) return;
  if (it->second.fd >= 0) close(it->second.fd);
  g_unlink(it->second.tempPath.c_str());
  host.streams.erase(it);
}

struct Asked {
  Host* host;
  WebKitScriptMessageReply* reply;
};

void onStreamDialogResponse(GtkDialog* dialog, gint response, gpointer data) {
  // Owning Asked here frees it on every path out of the handler.
  std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
  Host& host = *asked->host;
  std::string json = "{\"kind\":\"cancelled\"}";
  if (response == GTK_RESPONSE_ACCEPT) {
    GOwned<char> path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)), g_free);
    rememberFolder(host, path.get());
    GOwned<char> dir(g_path_get_dirname(path.get()), g_free);
    GOwned<char> base(g_path_get_basename(path.get()), g_free);
    // Hidden, beside the chosen file (the same file system, so the final move is a rename).
    GOwned<char> temp(g_strdup_printf("%s/.%s.XXXXXX.parcial", dir.get(), base.get()), g_free);
    // The XXXXXX run is replaced by a unique suffix and the file is created exclusively, with 0666
    // narrowed by the umask; a folder that cannot be written fails here, before any piece is sent.
    const int fd = g_mkstemp_full(temp.get(), O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
      json = errorJson(writeFailure(errno));
    } else {
      const int id = host.nextTicket++;
      // written starts at 0, the offset the first piece must carry.
      host.streams[id] = SaveStream{path.get(), temp.get(), fd, 0};
      json = "{\"kind\":\"open\",\"stream\":" + std::to_string(id) + "}";
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  replyJson(host, asked->reply, json);
  // Releases the reference saveStreamOpen took.
  webkit_script_message_reply_unref(asked->reply);
}

void answerPiece(Host& host, WebKitURISchemeRequest* request, guint status, const std::string& body) {
  const std::string type = status == 200 ? "application/json" : "text/plain; charset=utf-8";
  // The string lives on the heap and is deleted by the GBytes free function, so the body stays
  // valid for as long as the stream is read.
  auto* owned = new std::string(body);
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(owned->size()));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (host.observer.schemeAnswered)
    host.observer.schemeAnswered(webkit_uri_scheme_request_get_uri(request), static_cast<int>(status),
                                 {{"Content-Type", type}, {"Cache-Control", "no-store"}}, owned->size());
  // Drops the references created here once the response has been handed over.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Appends the request's body to the stream's file; the reason of a failure, or "" on success.
std::string appendBody(SaveStream& s, WebKitURISchemeRequest* request) {
  std::unique_ptr<GInputStream, decltype(&g_object_unref)> body(webkit_uri_scheme_request_get_http_body(request), g_object_unref);
  if (!body) return "parte do arquivo vazia";
  std::string buffer(kReadBytes, '\0');
  gsize total = 0;
  for (;;) {
    gsize got = 0;
    GError* error = nullptr;
    // read_all fills the whole buffer unless the body ends, so a short count marks the last chunk.
    if (!g_input_stream_read_all(body.get(), buffer.data(), buffer.size(), &got, nullptr, &error)) {
      const std::string reason = std::string("parte do arquivo ilegível (") + (error ? error->message : "?") + ")";
      g_clear_error(&error);
      return reason;
    }
    if (got == 0) break;
    // A 2.5 MiB body is read as 1 MiB, 1 MiB and 0.5 MiB, and the short last read ends the loop
    // without another call. The total is checked before writing, so an oversized body fails once
    // it passes 64 MiB, and the caller discards what was already written.
    if ((total += got) > kMaxPieceBytes) return "parte do arquivo grande demais";
    for (gsize at = 0; at < got;) {
      const ssize_t n = write(s.fd, buffer.data() + at, got - at);
      // write may store fewer bytes than asked or be interrupted; the loop retries until the chunk
      // is in, and a zero return is reported as ENOSPC.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return writeFailure(n < 0 ? errno : ENOSPC);
      at += static_cast<gsize>(n);
    }
    // written counts only chunks that fully reached the file, and the next piece's offset is
    // checked against it.
    s.written += got;
    if (got < buffer.size()) break;
  }
  return "";
}

}  // namespace

void saveStreamOpen(Host& host, JSCValue* args, WebKitScriptMessageReply* reply) {
  GtkWidget* dialog = newSaveDialog(host, saveChoiceFrom(args));
  auto* asked = new Asked{&host, webkit_script_message_reply_ref(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(onStreamDialogResponse), asked);
  showSaveDialog(host, dialog);
}

bool answerSaveStreamPiece(Host& host, WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!path || !g_str_has_prefix(path, kPiecePrefix)) return false;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || g_strcmp0(method, "POST") != 0) {
    answerPiece(host, request, 405, "só POST");
    return true;
  }
  int id = 0;
  unsigned long long offset = 0;
  char end = 0;
  // Skips the prefix without its terminating NUL. Exactly two fields must match:
  // "/.save/3/1048576" parses, while "/.save/3/10x" also fills end, makes three and is refused.
  if (std::sscanf(path + sizeof kPiecePrefix - 1, "%d/%llu%c", &id, &offset, &end) != 2) {
    answerPiece(host, request, 400, "endereço de parte inválido");
    return true;
  }
  const auto it = host.streams.find(id);
  if (it == host.streams.end()) {
    answerPiece(host, request, 404, "a gravação deste arquivo não está aberta");
    return true;
  }
  // A piece at any other offset discards the stream, so the page cannot resume it and must open a
  // new one.
  if (offset != it->second.written) {
    const std::string reason = "parte fora de ordem";
    discard(host, id);
    answerPiece(host, request, 409, reason);
    return true;
  }
  const std::string failure = appendBody(it->second, request);
  if (!failure.empty()) {
    discard(host, id);
    answerPiece(host, request, 500, failure);
    return true;
  }
  // it is still valid here, since only discard erases entries.
  answerPiece(host, request, 200, "{\"written\":" + std::to_string(it->second.written) + "}");
  return true;
}

void saveStreamFinish(Host& host, int stream, double size, WebKitScriptMessageReply* reply) {
  const auto it = host.streams.find(stream);
  if (it == host.streams.end()) return replyJson(host, reply, errorJson("a gravação deste arquivo não está aberta"));
  SaveStream& s = it->second;
  std::string result;
  // size arrives as a JavaScript number, so the byte count is compared as a double.
  if (static_cast<double>(s.written) != size) {
    result = errorJson("o arquivo gravado ficou incompleto");
  } else {
    const int closed = close(s.fd);
    const int closeError = errno;
    // Cleared so that discard, if it runs below, does not close the descriptor a second time.
    s.fd = -1;
    if (closed != 0) result = errorJson(writeFailure(closeError));
    else if (g_rename(s.tempPath.c_str(), s.path.c_str()) != 0) result = errorJson(writeFailure(errno));
    else {
      host.savedPaths.insert(s.path);
      result = "{\"kind\":\"saved\",\"path\":" + jsonString(s.path) + "}";
      host.streams.erase(it);
    }
  }
  // Every outcome but success still has its entry here, and discard deletes its temporary file.
  if (host.streams.count(stream)) discard(host, stream);
  if (host.observer.saveFinished) host.observer.saveFinished(result);
  replyJson(host, reply, result);
}

void saveStreamAbort(Host& host, int stream, WebKitScriptMessageReply* reply) {
  // The observer hears a cancellation only for a stream that was open; the page always gets null.
  const bool open = host.streams.count(stream) > 0;
  discard(host, stream);
  if (open && host.observer.saveFinished) host.observer.saveFinished("{\"kind\":\"cancelled\"}");
  replyJson(host, reply, "null");
}

// Takes the first entry each time because discard erases it.
void abandonSaveStreams(Host& host) {
  while (!host.streams.empty()) discard(host, host.streams.begin()->first);
}

}  // namespace kp
