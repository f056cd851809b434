// The page's commands, through the script message handler `kolmipro` with reply:
//   {command: "system_memory" | "app_version" | "set_dirty" | "update_check" | "update_download" |
//    "update_install" | "save_prepare" | "save_wait" | "save_stream_open" | "save_stream_finish" |
//    "save_stream_abort" | "open_folder", args: {...}}
// Each answers one JSON value or an error text. open_folder {path} shows, in the desktop's file
// manager, the folder of a file saved through the save dialog in this run (no other path). update_check and update_download run on their own
// threads and hand their result (and download progress events) back to the main loop; progress
// reaches the page as globalThis.__kolmiproHostEvent(channel, event).
#include <cmath>
#include <functional>
#include <memory>

#include "host/host_state.h"
#include "host/json_text.h"
#include "host/save_flow.h"
#include "host/save_stream.h"
#include "host/system_memory.h"
#include "host/update_error.h"

namespace kp {
namespace {

// The handler name registered in registerCommands and used to build the detailed signal name
// there; the page must post to this same name.
constexpr char kHandlerName[] = "kolmipro";

// Queues task to run once on the GLib main loop; the heap copy is owned by the idle source and
// deleted by its destroy notify after that single run, which lets worker threads hand work to GTK
// and WebKit code on the main thread.
void onMainLoop(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Returns "" when args is null or not an object, or the property is missing or not a string, so an
// empty string and an absent one look the same to callers.
std::string stringArg(JSCValue* args, const char* name) {
  if (!args || !jsc_value_is_object(args)) return "";
  std::unique_ptr<JSCValue, decltype(&g_object_unref)> v(jsc_value_object_get_property(args, name), g_object_unref);
  if (!v || !jsc_value_is_string(v.get())) return "";
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(v.get()), g_free);
  return text.get();
}

// Only paths recorded in host.savedPaths are accepted, before anything touches the file system;
// the folder comes from g_path_get_dirname, e.g. "/a/b/x.png" gives "/a/b", which is then turned
// into a file URI.
void openFolder(Host& host, const std::string& path, WebKitScriptMessageReply* reply) {
  if (!host.savedPaths.count(path)) return replyError(reply, "esta pasta não pode ser aberta daqui");
  std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(path.c_str()), g_free);
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(dir.get(), nullptr, nullptr), g_free);
  if (!uri) return replyError(reply, "não foi possível abrir a pasta");
  // When the observer provides showFolder, it receives the URI instead of the desktop handler; the
  // page gets null either way.
  if (host.observer.showFolder) {
    host.observer.showFolder(uri.get());
    return replyJson(host, reply, "null");
  }
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(host.window, uri.get(), GDK_CURRENT_TIME, &error)) {
    g_clear_error(&error);
    return replyError(reply, "não foi possível abrir a pasta");
  }
  replyJson(host, reply, "null");
}

// Like stringArg but for numbers: NaN and infinities become nullopt, so the callers' value_or
// defaults also cover them.
std::optional<double> numberArg(JSCValue* args, const char* name) {
  if (!jsc_value_is_object(args)) return std::nullopt;
  std::unique_ptr<JSCValue, decltype(&g_object_unref)> v(jsc_value_object_get_property(args, name), g_object_unref);
  if (!v || !jsc_value_is_number(v.get())) return std::nullopt;
  const double d = jsc_value_to_double(v.get());
  return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// Runs `work` on its own thread; its JSON result or error text answers `reply` on the main loop.
void runAsync(Host& host, WebKitScriptMessageReply* reply, std::function<std::string()> work) {
  // The reply is referenced here and unreferenced only after it has been answered on the main
  // loop, keeping it alive while the worker runs.
  webkit_script_message_reply_ref(reply);
  // The thread is kept in host.workers so runHost can join it after the main loop ends; host is
  // captured by reference, so Host must outlive every worker.
  host.workers.emplace_back([&host, reply, work = std::move(work)] {
    std::string json, error;
    // Any std::exception from work becomes the error text sent to the page.
    try {
      json = work();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // json and error are copied into the main-loop task, so nothing on the worker's stack is used
    // after the thread finishes.
    onMainLoop([&host, reply, json, error] {
      if (error.empty()) replyJson(host, reply, json);
      else replyError(reply, error);
      webkit_script_message_reply_unref(reply);
    });
  });
}

// The optional call drops events sent before the page defines the hook; json is spliced in as
// script text, so it must be valid JSON, e.g. channel 3 with {"done":1} runs
// globalThis.__kolmiproHostEvent?.(3,{"done":1}).
void sendEvent(Host& host, int channel, const std::string& json) {
  if (!host.view) return;
  const std::string script = "globalThis.__kolmiproHostEvent?.(" + std::to_string(channel) + "," + json + ")";
  webkit_web_view_evaluate_javascript(host.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// closing is set before the window is destroyed, so confirmClose lets it go without asking and the
// web-process handler does not reload the page.
void closeForInstall(Host& host) {
  host.closing = true;
  if (host.window) gtk_widget_destroy(GTK_WIDGET(host.window));
}

// command stays empty when message is not an object or its command is not a string, which leads to
// the unknown-command error; every branch answers reply, either at once or later through runAsync.
gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  std::string command;
  if (jsc_value_is_object(message)) {
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> c(jsc_value_object_get_property(message, "command"), g_object_unref);
    if (c && jsc_value_is_string(c.get())) {
      std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(c.get()), g_free);
      command = text.get();
    }
  }
  // args is null when message is not an object, and helpers below receive that null through
  // args.get().
  std::unique_ptr<JSCValue, decltype(&g_object_unref)> args(
      jsc_value_is_object(message) ? jsc_value_object_get_property(message, "args") : nullptr, g_object_unref);

  if (command == "system_memory") {
    const auto status = memoryFromSources(readMemorySources());
    // Sizes are sent as whole megabytes, e.g. {"total_mb":16000,"avail_mb":9000}.
    if (!status) replyError(reply, "não foi possível ler a memória do sistema");
    else replyJson(host, reply, "{\"total_mb\":" + std::to_string(status->totalMb) + ",\"avail_mb\":" +
                                    std::to_string(status->availMb) + "}");
  } else if (command == "app_version") {
    replyJson(host, reply, jsonString(host.config.updater.currentVersion));
  } else if (command == "set_dirty") {
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> d(
        args && jsc_value_is_object(args.get()) ? jsc_value_object_get_property(args.get(), "dirty") : nullptr,
        g_object_unref);
    // A missing property counts as clean; jsc_value_to_boolean follows JavaScript truthiness, so 1
    // or "x" also mark the page dirty for confirmClose.
    host.dirty = d && jsc_value_to_boolean(d.get());
    replyJson(host, reply, "null");
  } else if (command == "update_check") {
    // host.pending and host.stopping are shared with the worker thread; stopping lets runHost end
    // the check at shutdown.
    runAsync(host, reply, [&host] { return updateInfoJson(checkForUpdate(host.config.updater, host.pending, host.stopping)); });
  } else if (command == "update_download") {
    // A missing or non-numeric channel becomes 0; progress events reach the page tagged with this
    // number.
    const int channel = static_cast<int>(numberArg(args.get(), "channel").value_or(0));
    std::optional<uint64_t> progressMs;
    // A negative value leaves progress events off; larger values are capped at 3.6e6 ms before
    // conversion, so 5e6 becomes 3600000.
    if (auto ms = numberArg(args.get(), "progressMs"); ms && *ms >= 0) progressMs = static_cast<uint64_t>(std::min(*ms, 3.6e6));
    runAsync(host, reply, [&host, channel, progressMs] {
      // emit runs on the worker thread and only queues sendEvent on the main loop, so emit itself
      // never touches the web view.
      const auto emit = [&host, channel](const std::string& json) { onMainLoop([&host, channel, json] { sendEvent(host, channel, json); }); };
      return downloadReportJson(downloadUpdate(host.config.updater, host.pending, progressMs, emit, host.stopping));
    });
  } else if (command == "update_install") {
    try {
      // Runs on the main thread; the reply is answered first and closing is queued, so the answer
      // goes out before the window is destroyed.
      installUpdate(host.pending);
      replyJson(host, reply, "null");
      onMainLoop([&host] { closeForInstall(host); });
    } catch (const std::exception& e) {
      replyError(reply, e.what());
    }
  } else if (command == "save_prepare") {
    savePrepare(host, args.get(), reply);
  } else if (command == "save_wait") {
    // A missing ticket becomes 0; below, a missing stream becomes 0 and a missing size becomes -1.
    saveWait(host, static_cast<int>(numberArg(args.get(), "ticket").value_or(0)), reply);
  } else if (command == "save_stream_open") {
    saveStreamOpen(host, args.get(), reply);
  } else if (command == "save_stream_finish") {
    saveStreamFinish(host, static_cast<int>(numberArg(args.get(), "stream").value_or(0)), numberArg(args.get(), "size").value_or(-1), reply);
  } else if (command == "save_stream_abort") {
    saveStreamAbort(host, static_cast<int>(numberArg(args.get(), "stream").value_or(0)), reply);
  } else if (command == "open_folder") {
    openFolder(host, stringArg(args.get(), "path"), reply);
  } else {
    // The error names the command, which is empty when none was given.
    replyError(reply, "unknown command: " + command);
  }
  return TRUE;
}

}  // namespace

// Parses json in host.replies, the context created by registerCommands, so this must not run
// before registration; the local reference is dropped once the value has been handed to the reply.
void replyJson(Host& host, WebKitScriptMessageReply* reply, const std::string& json) {
  JSCValue* value = jsc_value_new_from_json(host.replies, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

void replyError(WebKitScriptMessageReply* reply, const std::string& message) {
  webkit_script_message_reply_return_error_message(reply, message.c_str());
}

// Creates the context replyJson parses into, registers the handler with reply in the default
// world, and connects onMessage to the signal detailed with the handler name; host is the user
// data, so it must outlive the manager.
void registerCommands(Host& host, WebKitUserContentManager* manager) {
  host.replies = jsc_context_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(onMessage), &host);
}

}  // namespace kp
