#include "host/host_app.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/file_dialogs.h"
#include "host/host_state.h"
#include "host/save_stream.h"

namespace kp {
namespace {

constexpr char kStartUri[] = "app://main/index.html";

class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Only the embedded interface may be shown: other addresses, new windows and frames are refused; a
// blob: link becomes a download (which goes through the save dialog), never a page.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view u = uri ? uri : "";
  if (u.starts_with("blob:app://main/")) webkit_policy_decision_download(decision);
  else if (u.starts_with("app://main/")) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The window icon is the interface's own icon.svg; without it (or an SVG loader) GTK's default stays.
void setWindowIcon(Host& host) {
  const ResourceEntry* entry = lookupResource(host.resources, "icon.svg");
  if (!entry || entry->path != "icon.svg") return;
  const auto svg = decompressResource(*entry);
  if (!svg) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (!loader) return;
  gdk_pixbuf_loader_set_size(loader, 128, 128);
  if (gdk_pixbuf_loader_write(loader, svg->data(), svg->size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(host.window, icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// The initial size, no larger than the work area of the screen the window opens on (a small screen
// gets a window that fits it, never one that runs past its edges).
void fitDefaultSize(Host& host) {
  int width = host.config.widthPx, height = host.config.heightPx;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width > 0) width = std::min(width, std::max(area.width, host.config.minWidthPx));
    if (area.height > 0) height = std::min(height, std::max(area.height, host.config.minHeightPx));
  }
  gtk_window_set_default_size(host.window, width, height);
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A page whose process crashed or was stopped for its memory comes back by itself: the studio reloads
// and restores the working session (a tab that broke the page while being restored is skipped there).
void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  const Host& host = *static_cast<Host*>(data);
  if (host.closing || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::fprintf(stderr, "a interface parou (%s); recarregando\n",
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memória" : "falha");
  webkit_web_view_load_uri(view, kStartUri);
}

// How long a closing window waits for the page to write its open tabs to its storage.
constexpr guint kSessionFlushLimitMs = 4000;

void closeAfterFlush(Host& host) {
  if (host.sessionFlushed) return;
  host.sessionFlushed = true;
  if (host.window) gtk_window_close(host.window);
}

// Closing first lets the page write its session (so the open tabs come back on the next start), then
// closes; a page that does not answer in time does not keep the window open.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  if (host.sessionFlushed) return FALSE;
  if (!confirmClose(host)) return TRUE;
  if (host.closing) return TRUE;  // already waiting for the page
  host.closing = true;
  g_timeout_add(kSessionFlushLimitMs, [](gpointer d) -> gboolean {
    closeAfterFlush(*static_cast<Host*>(d));
    return G_SOURCE_REMOVE;
  }, &host);
  webkit_web_view_call_async_javascript_function(
      host.view, "return await (globalThis.__kolmiproFlushSession?.() ?? true)", -1, nullptr, nullptr, nullptr,
      nullptr, [](GObject*, GAsyncResult*, gpointer d) { closeAfterFlush(*static_cast<Host*>(d)); }, &host);
  return TRUE;
}

void onDestroy(GtkWidget*, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  host.view = nullptr;
  host.window = nullptr;
  gtk_main_quit();
}

WebKitWebContext* makeContext(Host& host) {
  const std::string data = std::string(g_get_user_data_dir()) + "/" + host.config.dataDirName;
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + host.config.dataDirName;
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  registerAppScheme(host, context);
  registerModelScheme(host, context);
  registerSaveFlow(host, context);
  return context;
}

void start(Host& host, int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) throw StartError("não foi possível abrir a tela gráfica (DISPLAY)");
  g_set_prgname(host.config.applicationId.c_str());
  g_set_application_name(host.config.title.c_str());
  const auto resources = parseResourcePack(host.config.resourcePack);
  if (!resources) throw StartError("os recursos embutidos estão danificados");
  host.resources = *resources;

  WebKitWebContext* context = makeContext(host);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  registerCommands(host, manager);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, host.config.developerTools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                                            "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(manager);
  g_object_unref(context);
  if (!view) throw StartError("não foi possível criar a área da interface");
  host.view = WEBKIT_WEB_VIEW(view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) throw StartError("não foi possível criar a janela");
  host.window = GTK_WINDOW(window);
  gtk_widget_set_name(window, "main");
  gtk_window_set_title(host.window, host.config.title.c_str());
  fitDefaultSize(host);
  GdkGeometry hints{};
  hints.min_width = host.config.minWidthPx;
  hints.min_height = host.config.minHeightPx;
  gtk_window_set_geometry_hints(host.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(view, host.config.minWidthPx, host.config.minHeightPx);
  gtk_container_add(GTK_CONTAINER(window), view);
  setWindowIcon(host);

  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &host);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), &host);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &host);
  registerScriptDialogs(host);
  registerOpenDialog(host);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), &host);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), &host);

  webkit_web_view_load_uri(host.view, kStartUri);
  gtk_widget_show_all(window);
  if (host.observer.started) host.observer.started(host.window, host.view);
}

}  // namespace

int runHost(int argc, char** argv, const HostConfig& config, const HostObserver& observer) {
  auto host = std::make_unique<Host>();
  host->config = config;
  host->observer = observer;
  try {
    start(*host, argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "erro ao iniciar o KolmiPro Desktop: %s\n", e.what());
    return 1;
  }
  gtk_main();
  abandonSaveStreams(*host);
  // Transfers notice `stopping` within a second; their results have nowhere to go any more.
  host->stopping = true;
  for (auto& t : host->workers) t.join();
  return 0;
}

}  // namespace kp
