/*
 * Serves the test control channel: it reads JSON request lines from standard input, carries them
 * out on the host's window and web view, and writes replies and events to standard output as
 * single JSON lines. One static Control holds the window, the view, queued dialog answers, the
 * dialogs waiting for one and unfinished input. The started hook stores the window and view,
 * connects load and destroy signals and watches standard input; onInput splits complete lines and
 * passes each to handle. A dialog and its answer can arrive in either order: each arrival calls
 * settle, which acts only when both are present and applies the answer later on a timer.
 */
#include "host/test_control.h"

#include <gdk/gdkx.h>
#include <json-glib/json-glib.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/json_text.h"

namespace kp {
namespace {

// `path` answers the save and open choosers, where empty means cancel; `accept` answers every
// other kind.
struct Answer {
  std::string path;
  bool accept = false;
};

struct Control {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::map<std::string, std::deque<Answer>> answers;  // by dialog kind
  // Holds one dialog per kind; a second dialog of the same kind replaces the first.
  std::map<std::string, GtkDialog*> open;             // dialogs waiting for an answer
  // Bytes read from standard input that do not yet end in a newline.
  std::string buffer;
};

// Function-local static shared by every callback, since none of them receives this state through
// its user data.
Control& control() {
  static Control c;
  return c;
}

// Each message is one line and is flushed at once, so the reader sees it without waiting for the
// buffer to fill.
void emit(const std::string& json) {
  std::fputs((json + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// `valueJson` must already be JSON text; it fills "value" on success or "error" on failure.
void reply(int64_t id, bool ok, const std::string& valueJson) {
  emit("{\"id\":" + std::to_string(id) + ",\"ok\":" + (ok ? "true" : "false") + (ok ? ",\"value\":" : ",\"error\":") +
       valueJson + "}");
}

std::string windowJson() {
  Control& c = control();
  int w = 0, h = 0;
  gtk_window_get_size(c.window, &w, &h);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(c.window));
  // The xid is 0 when the window is not realized or is not on X11.
  const unsigned long xid = gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
  return "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + ",\"xid\":" + std::to_string(xid) + "}";
}

// Picks `path` in an open dialog the way a click would, once the chooser has loaded its folder and
// selected it (it does so asynchronously), then accepts.
void pickAndAccept(GtkDialog* dialog, const std::string& path, int triesLeft) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::unique_ptr<char, decltype(&g_free)> chosen(gtk_file_chooser_get_filename(chooser), g_free);
  // Accepts once the chooser reports `path` as its filename, or when tries run out; 200 tries at
  // 50 ms give about ten seconds.
  if ((chosen && path == chosen.get()) || triesLeft == 0) return gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_select_filename(chooser, path.c_str());
  // The heap closure belongs to the one-shot timer source; the destroy notify deletes it after its
  // single run.
  auto* task = new std::function<void()>([dialog, path, triesLeft] { pickAndAccept(dialog, path, triesLeft - 1); });
  g_timeout_add_full(G_PRIORITY_DEFAULT, 50, [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      }, task, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void applyAnswer(GtkDialog* dialog, const std::string& kind, const Answer& a) {
  if (kind == "save") {
    if (a.path.empty()) return gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    // Splits the path the way a user would type it: "/tmp/x" sets folder "/tmp" and name "x".
    std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(a.path.c_str()), g_free);
    std::unique_ptr<char, decltype(&g_free)> base(g_path_get_basename(a.path.c_str()), g_free);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), dir.get());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), base.get());
    return gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  }
  if (kind == "open") {
    if (a.path.empty()) return gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), a.path.c_str());
    return pickAndAccept(dialog, a.path, 200);
  }
  // Every other dialog kind gets OK when `accept` is true, otherwise CANCEL.
  gtk_dialog_response(dialog, a.accept ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
}

// Every text a dialog shows in its labels and buttons, GTK's own included, in tree order.
void collectTexts(GtkWidget* widget, std::vector<std::string>& out) {
  // gtk_container_forall also visits internal children, which is how the dialog's built-in buttons
  // and labels are included.
  const char* text = GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget))
                     : GTK_IS_BUTTON(widget) ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
  if (text && *text) out.emplace_back(text);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer p) {
      collectTexts(child, *static_cast<std::vector<std::string>*>(p));
    }, &out);
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  // A size above 1 means an item already follows "[", so every item but the first is preceded by a
  // comma.
  for (const auto& i : items) out += (out.size() > 1 ? "," : "") + jsonString(i);
  return out + "]";
}

// Answers the open dialog of `kind` when an answer is queued; later, from the main loop, so the
// dialog is fully on screen and its own loop runs.
void settle(const std::string& kind) {
  Control& c = control();
  // Acts only when a dialog of this kind is open and an answer is queued; otherwise whichever
  // arrives later calls again.
  if (!c.open.count(kind) || c.answers[kind].empty()) return;
  GtkDialog* dialog = c.open[kind];
  Answer a = c.answers[kind].front();
  c.answers[kind].pop_front();
  // The dialog leaves `open` before the answer applies, so a later answer queues for the next
  // dialog of this kind.
  c.open.erase(kind);
  auto* task = new std::function<void()>([dialog, kind, a] { applyAnswer(dialog, kind, a); });
  // The 150 ms delay lets the dialog appear and start its own loop before it is answered.
  g_timeout_add_full(G_PRIORITY_DEFAULT, 150, [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      }, task, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void onDialog(GtkDialog* dialog, const std::string& kind) {
  std::string extra;
  if (kind == "save" || kind == "open") {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Only a save chooser has a typed file name; an open chooser reports "".
    std::unique_ptr<char, decltype(&g_free)> name(kind == "save" ? gtk_file_chooser_get_current_name(chooser) : nullptr, g_free);
    // The start folder is read from data attached to the dialog object, and is "" when none was
    // attached.
    const auto* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(dialog), "kp-start-folder"));
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    const char* filterName = filter ? gtk_file_filter_get_name(filter) : nullptr;
    std::vector<std::string> filters, texts;
    GSList* list = gtk_file_chooser_list_filters(chooser);
    // Filters without a name are listed as "" so list positions still match the chooser's filters.
    for (GSList* f = list; f; f = f->next) filters.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)) ?: "");
    g_slist_free(list);
    collectTexts(GTK_WIDGET(dialog), texts);
    extra = ",\"name\":" + jsonString(name ? name.get() : "") + ",\"filter\":" + (filterName ? jsonString(filterName) : "null") +
            ",\"filters\":" + jsonList(filters) + ",\"folder\":" + jsonString(folder ? folder : "") +
            ",\"texts\":" + jsonList(texts);
  } else {
    gchar* text = nullptr;
    // Message dialogs report their "text" property instead of chooser details.
    g_object_get(dialog, "text", &text, nullptr);
    extra = ",\"text\":" + jsonString(text ? text : "");
    g_free(text);
  }
  const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
  emit("{\"event\":\"dialog\",\"kind\":" + jsonString(kind) + ",\"title\":" + jsonString(title ? title : "") + extra + "}");
  // The dialog is recorded after its event is written, and settle answers it at once when an
  // answer is already queued.
  control().open[kind] = dialog;
  settle(kind);
}

void onEval(GObject* source, GAsyncResult* result, gpointer data) {
  // The request id travels through the callback's pointer argument as a pointer-sized integer.
  const auto id = static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    reply(id, false, jsonString(error ? error->message : "failed"));
    g_clear_error(&error);
    return;
  }
  // An undefined result and a value that cannot be turned into JSON both reply null.
  char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  reply(id, true, json ? json : "null");
  g_free(json);
  g_object_unref(value);
}

void handle(const std::string& line) {
  Control& c = control();
  std::unique_ptr<JsonParser, decltype(&g_object_unref)> parser(json_parser_new(), g_object_unref);
  // A line that fails to parse gets no reply at all.
  if (!json_parser_load_from_data(parser.get(), line.c_str(), -1, nullptr)) return;
  JsonObject* o = json_node_get_object(json_parser_get_root(parser.get()));
  if (!o) return;
  // A missing id replies with id 0.
  const int64_t id = json_object_get_int_member_with_default(o, "id", 0);
  const std::string op = json_object_get_string_member_with_default(o, "op", "");
  if (op == "eval") {
    const char* js = json_object_get_string_member_with_default(o, "js", "");
    // `js` runs as a function body with no arguments; the reply is sent later by onEval.
    webkit_web_view_call_async_javascript_function(c.view, js, -1, nullptr, nullptr, nullptr, nullptr, onEval,
                                                   reinterpret_cast<gpointer>(static_cast<intptr_t>(id)));
  } else if (op == "window") {
    reply(id, true, windowJson());
  } else if (op == "resize") {
    gtk_window_resize(c.window, static_cast<int>(json_object_get_int_member_with_default(o, "width", 0)),
                      static_cast<int>(json_object_get_int_member_with_default(o, "height", 0)));
    // The 300 ms wait lets the resize take effect before the size is reported.
    g_timeout_add(300, [](gpointer p) -> gboolean {
      reply(static_cast<int64_t>(reinterpret_cast<intptr_t>(p)), true, windowJson());
      return G_SOURCE_REMOVE;
    }, reinterpret_cast<gpointer>(static_cast<intptr_t>(id)));
  } else if (op == "answer") {
    const std::string kind = json_object_get_string_member_with_default(o, "kind", "");
    // The answer is queued before settle runs, so it can go to a dialog that is already open.
    c.answers[kind].push_back({json_object_get_string_member_with_default(o, "path", ""),
                               json_object_get_boolean_member_with_default(o, "accept", FALSE) != 0});
    reply(id, true, "null");
    settle(kind);
  } else if (op == "close") {
    // The reply is written before closing, so the test gets it before the window goes away.
    reply(id, true, "null");
    gtk_window_close(c.window);
  } else {
    reply(id, false, jsonString("unknown op"));
  }
}

gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer) {
  char buf[65536];
  gsize n = 0;
  // A wake-up for hang-up or error without input counts as end of input, and nothing is appended
  // since `n` stays 0.
  const GIOStatus status = (condition & G_IO_IN) ? g_io_channel_read_chars(channel, buf, sizeof buf, &n, nullptr) : G_IO_STATUS_EOF;
  Control& c = control();
  c.buffer.append(buf, n);
  // Handles every complete line; a trailing partial line waits in the buffer for the next read.
  for (size_t end; (end = c.buffer.find('\n')) != std::string::npos;) {
    const std::string line = c.buffer.substr(0, end);
    c.buffer.erase(0, end + 1);
    handle(line);
  }
  // The lines received with the final read are handled first, and then the window is destroyed.
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {  // the test is gone: close for good
    if (c.window) gtk_widget_destroy(GTK_WIDGET(c.window));
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void onLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Only a finished load is reported.
  if (event == WEBKIT_LOAD_FINISHED) emit("{\"event\":\"load\",\"uri\":" + jsonString(webkit_web_view_get_uri(view) ?: "") + "}");
}

}  // namespace

HostObserver makeTestControl() {
  HostObserver o;
  o.started = [](GtkWindow* window, WebKitWebView* view) {
    Control& c = control();
    c.window = window;
    c.view = view;
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoad), nullptr);
    // Clearing the pointer on destroy keeps onInput from destroying the window a second time.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { control().window = nullptr; }), nullptr);
    // File descriptor 0 is standard input; a null encoding passes bytes through unconverted.
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(in, nullptr, nullptr);
    g_io_channel_set_buffered(in, FALSE);  // one read per wake-up, never waiting for a full buffer
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
    const char* display = g_getenv("DISPLAY");
    const char* xauthority = g_getenv("XAUTHORITY");
    emit("{\"event\":\"started\",\"display\":" + jsonString(display ? display : "") +
         ",\"xauthority\":" + jsonString(xauthority ? xauthority : "") + "}");
  };
  o.dialogShown = onDialog;
  o.schemeAnswered = [](const std::string& uri, int status, const HeaderList& headers, uint64_t bytes) {
    std::string h = "{";
    // The headers object uses the same comma rule as jsonList.
    for (const auto& [k, v] : headers) h += (h.size() > 1 ? "," : "") + jsonString(k) + ":" + jsonString(v);
    emit("{\"event\":\"scheme\",\"uri\":" + jsonString(uri) + ",\"status\":" + std::to_string(status) +
         ",\"headers\":" + h + "},\"bytes\":" + std::to_string(bytes) + "}");
  };
  // `result` goes in as raw JSON text, not quoted.
  o.saveFinished = [](const std::string& result) { emit("{\"event\":\"save\",\"result\":" + result + "}"); };
  o.showFolder = [](const std::string& uri) { emit("{\"event\":\"folder\",\"uri\":" + jsonString(uri) + "}"); };
  return o;
}

}  // namespace kp
