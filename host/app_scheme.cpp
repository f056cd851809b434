// app://main/: the embedded interface, and the pieces of a file being saved (POSTs under /.save/,
// save_stream.h). Every other request is answered (a path not in the table gets the
// application page), decompressed from the pack on the main thread (the largest entry, the ONNX
// runtime, takes tens of milliseconds), with an explicit Content-Type and, on HTML, the content
// policy. The policy allows scripts only from the embedded files and blob:, and network reads only
// from the embedded files, the model scheme and blob:/data: addresses.
#include <libsoup/soup.h>

#include <memory>

#include "host/content_type.h"
#include "host/host_state.h"
#include "host/save_stream.h"

namespace kp {
namespace {

constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:; worker-src 'self' blob:; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; font-src 'self' data:; "
    "connect-src 'self' kpmodels: blob: data:; object-src 'none'; base-uri 'self'; frame-src 'none'";

// Served only when the build embedded no interface at all.
constexpr char kFallbackPage[] =
    "<!doctype html><html lang=\"pt-BR\"><meta charset=\"utf-8\"><title>KolmiPro Desktop</title>"
    "<body style=\"font-family:sans-serif;margin:3em\"><h1>KolmiPro Desktop</h1>"
    "<p>Esta compilação não inclui a interface.</p></body></html>";

void answer(Host& host, WebKitURISchemeRequest* request, std::vector<uint8_t> body, std::string_view type) {
  const uint64_t size = body.size();
  auto* owned = new std::vector<uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  HeaderList list{{"Content-Type", std::string(type)}};
  if (isHtmlContentType(type)) list.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : list) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (host.observer.schemeAnswered) host.observer.schemeAnswered(webkit_uri_scheme_request_get_uri(request), 200, list, size);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  if (answerSaveStreamPiece(host, request)) return;
  std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr),
                                                g_free);
  const ResourceEntry* entry = lookupResource(host.resources, path ? path.get() : "");
  std::optional<std::vector<uint8_t>> body;
  if (entry) body = decompressResource(*entry);
  if (!body) {  // nothing embedded (or a damaged entry): still an application page, never an error
    answer(host, request, std::vector<uint8_t>(kFallbackPage, kFallbackPage + sizeof kFallbackPage - 1),
           "text/html; charset=utf-8");
    return;
  }
  const std::string_view type = contentTypeFor(entry->path, *body);
  answer(host, request, std::move(*body), type);
}

}  // namespace

void registerSecureScheme(Host& host, WebKitWebContext* context, const char* scheme,
                          WebKitURISchemeRequestCallback handler) {
  webkit_web_context_register_uri_scheme(context, scheme, handler, &host, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

void registerAppScheme(Host& host, WebKitWebContext* context) { registerSecureScheme(host, context, "app", onRequest); }

}  // namespace kp
