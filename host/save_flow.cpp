/*
 * Connects a page's save request to the WebKit download that follows it. savePrepare stores a
 * ticket holding the dialog's offer and answers its id; when a download starts it claims the first
 * unclaimed ticket in host.saves' iteration order and gets a DownloadState, and decide-destination
 * opens the save dialog, whose answer sets the destination or cancels. The failed and finished
 * handlers call finishSave, which answers a pending saveWait or keeps the result until saveWait
 * asks, so the two may come in either order. A timer finishes with an error any ticket still
 * unclaimed after 30 seconds.
 */
#include "host/save_flow.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/file_dialogs.h"
#include "host/file_name.h"
#include "host/json_text.h"

namespace kp {
namespace {

constexpr guint kUnclaimedTicketSeconds = 30;  // a prepared save whose download never came
constexpr size_t kMaxExtensions = 8;

using JsValue = std::unique_ptr<JSCValue, decltype(&g_object_unref)>;

// Yields an owned null for a missing or non-object value, so lookups can be chained without
// checks.
JsValue property(JSCValue* object, const char* name) {
  return JsValue(object && jsc_value_is_object(object) ? jsc_value_object_get_property(object, name) : nullptr,
                 g_object_unref);
}

// Non-strings, including undefined for an absent property, read as "".
std::string text(JSCValue* v) {
  if (!v || !jsc_value_is_string(v)) return "";
  std::unique_ptr<char, decltype(&g_free)> s(jsc_value_to_string(v), g_free);
  return s.get();
}

bool isExtension(const std::string& e) {
  // Accepts 1 to 10 letters or digits and nothing else: "pdf" passes, ".pdf" and "tar.gz" do not.
  return !e.empty() && e.size() <= 10 && std::all_of(e.begin(), e.end(), [](unsigned char c) { return std::isalnum(c); });
}

// The observer hears every result, even when the ticket is gone; a waiting reply is answered and
// released together with the ticket, otherwise the result stays on the ticket until saveWait
// collects it.
void finishSave(Host& host, int ticket, const std::string& resultJson) {
  if (host.observer.saveFinished) host.observer.saveFinished(resultJson);
  auto it = host.saves.find(ticket);
  if (it == host.saves.end()) return;
  if (it->second.waiting) {
    replyJson(host, it->second.waiting, resultJson);
    webkit_script_message_reply_unref(it->second.waiting);
    host.saves.erase(it);
  } else {
    it->second.resultJson = resultJson;
  }
}

// Attached to each download: the ticket it claimed (0 when none was free) and the flags set by the
// dialog and by the failed handler.
struct DownloadState {
  Host* host;
  int ticket;
  bool cancelledByUser = false;
  bool failed = false;
};

DownloadState* state(WebKitDownload* download) {
  return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), "kp-save"));
}

void onDialogResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    std::unique_ptr<char, decltype(&g_free)> path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)), g_free);
    rememberFolder(*state(download)->host, path.get());
    // The dialog already asked before replacing an existing file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, path.get());
  } else {
    // Marked before cancelling so the failed handler reports "cancelled" instead of an error.
    state(download)->cancelledByUser = true;
    webkit_download_cancel(download);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Balances the reference taken when this handler was connected.
  g_object_unref(download);
}

gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  DownloadState* s = state(download);
  Host& host = *s->host;
  const auto ticket = host.saves.find(s->ticket);
  SaveChoice choice;
  // A download with no ticket behind it is offered under WebKit's suggested name, passed through
  // sanitizeFileName.
  if (ticket != host.saves.end()) choice = ticket->second.choice;
  else choice.defaultName = sanitizeFileName(suggested ? suggested : "");
  GtkWidget* dialog = newSaveDialog(host, choice);
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), g_object_ref(download));
  showSaveDialog(host, dialog);
  return TRUE;  // the destination comes with the dialog's answer
}

void onFailed(WebKitDownload* download, GError* error, gpointer) {
  DownloadState* s = state(download);
  s->failed = true;
  finishSave(*s->host, s->ticket,
             s->cancelledByUser ? std::string("{\"kind\":\"cancelled\"}")
                                : "{\"kind\":\"error\",\"reason\":" + jsonString(error ? error->message : "falha") + "}");
}

void onFinished(WebKitDownload* download, gpointer) {
  DownloadState* s = state(download);
  // WebKit emits finished after failed as well, so a failed download must not be reported a second
  // time as saved.
  if (s->failed) return;
  const char* path = webkit_download_get_destination(download);
  if (path && *path) s->host->savedPaths.insert(path);
  finishSave(*s->host, s->ticket, "{\"kind\":\"saved\",\"path\":" + jsonString(path ? path : "") + "}");
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  int ticket = 0;
  // Tickets are matched to downloads by order of claim, not by anything in the download itself; a
  // ticket is claimed at most once.
  for (auto& [id, t] : host.saves)
    if (!t.claimed) {
      t.claimed = true;
      ticket = id;
      break;
    }
  // The destroy notify frees the state together with the download.
  g_object_set_data_full(G_OBJECT(download), "kp-save", new DownloadState{&host, ticket},
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), nullptr);
}

// What the expiry timer needs to find its ticket again; the timer's destroy notify frees it.
struct Expiry {
  Host* host;
  int ticket;
};

}  // namespace

SaveChoice saveChoiceFrom(JSCValue* args) {
  SaveChoice c;
  const std::string suggested = text(property(args, "defaultName").get());
  c.defaultName = sanitizeFileName(suggested);
  JsValue filter = property(args, "filter");
  if (filter && jsc_value_is_object(filter.get())) {
    // The filter name is cut to its first 100 bytes.
    c.filterName = text(property(filter.get(), "name").get()).substr(0, 100);
    JsValue list = property(filter.get(), "extensions");
    // Reads indices 0 to 7 whatever the array length; an index past the end reads as undefined,
    // which text turns into "" and isExtension rejects. Invalid entries are skipped but still use
    // one of the eight places: ["pdf", ".x", "png"] yields pdf and png.
    for (uint32_t i = 0; list && jsc_value_is_array(list.get()) && i < kMaxExtensions; ++i) {
      JsValue e(jsc_value_object_get_property_at_index(list.get(), i), g_object_unref);
      const std::string ext = text(e.get());
      if (isExtension(ext)) c.extensions.push_back(ext);
    }
    // Without a valid extension the whole filter is dropped, so the dialog shows none.
    if (c.extensions.empty()) c.filterName.clear();
  }
  return c;
}

GtkWidget* newSaveDialog(Host& host, const SaveChoice& choice) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Salvar arquivo", host.window, GTK_FILE_CHOOSER_ACTION_SAVE, "Cancelar",
                                                  GTK_RESPONSE_CANCEL, "Salvar", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, choice.defaultName.c_str());
  setStartFolder(host, chooser);
  if (!choice.filterName.empty()) addExtensionFilter(chooser, choice.filterName, choice.extensions);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  return dialog;
}

void showSaveDialog(Host& host, GtkWidget* dialog) {
  gtk_widget_show(dialog);
  if (host.observer.dialogShown) host.observer.dialogShown(GTK_DIALOG(dialog), "save");
}

void savePrepare(Host& host, JSCValue* args, WebKitScriptMessageReply* reply) {
  SaveTicket t;
  t.choice = saveChoiceFrom(args);
  // Ids come from the host-wide counter that save streams also draw from.
  const int id = host.nextTicket++;
  host.saves.emplace(id, std::move(t));
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kUnclaimedTicketSeconds,
      [](gpointer p) -> gboolean {
        auto* e = static_cast<Expiry*>(p);
        auto it = e->host->saves.find(e->ticket);
        // A ticket a download already claimed is left alone; claiming it here stops a later
        // download from taking a request already reported as failed.
        if (it != e->host->saves.end() && !it->second.claimed) {
          it->second.claimed = true;
          finishSave(*e->host, e->ticket, "{\"kind\":\"error\",\"reason\":\"o download não começou\"}");
        }
        // One-shot; the destroy notify then frees the Expiry.
        return G_SOURCE_REMOVE;
      },
      new Expiry{&host, id}, [](gpointer p) { delete static_cast<Expiry*>(p); });
  replyJson(host, reply, std::to_string(id));
}

void saveWait(Host& host, int ticket, WebKitScriptMessageReply* reply) {
  auto it = host.saves.find(ticket);
  if (it == host.saves.end()) return replyError(reply, "pedido de salvamento desconhecido");
  // The result came first: answer at once and forget the ticket.
  if (it->second.resultJson) {
    replyJson(host, reply, *it->second.resultJson);
    host.saves.erase(it);
    return;
  }
  // Only one caller may wait on a ticket.
  if (it->second.waiting) return replyError(reply, "pedido de salvamento já aguardado");
  // Kept alive until finishSave answers and releases it.
  it->second.waiting = webkit_script_message_reply_ref(reply);
}

void registerSaveFlow(Host& host, WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), &host);
}

}  // namespace kp
