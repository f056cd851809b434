// Native message boxes instead of the web view's own: alert shows the text with OK; confirm has OK
// and "Cancelar" and is true only for OK. Closing the window while the page reports unsaved work
// asks first.
#include "host/host_state.h"

namespace kp {
namespace {

// Runs a modal message box; true when the user chose OK.
bool ask(Host& host, GtkMessageType type, const char* text, const char* kind, bool withCancel, const char* okLabel) {
  GtkWidget* dialog = gtk_message_dialog_new(host.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             GTK_BUTTONS_NONE, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), host.config.title.c_str());
  if (withCancel) gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancelar", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), okLabel, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  if (host.observer.dialogShown) host.observer.dialogShown(GTK_DIALOG(dialog), kind);
  const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  return ok;
}

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  const char* text = webkit_script_dialog_get_message(dialog);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      ask(host, GTK_MESSAGE_INFO, text, "alert", false, "OK");
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, ask(host, GTK_MESSAGE_QUESTION, text, "confirm", true, "OK"));
      return TRUE;
    default:
      return FALSE;  // prompt and before-unload keep WebKit's own handling
  }
}

}  // namespace

void registerScriptDialogs(Host& host) {
  g_signal_connect(host.view, "script-dialog", G_CALLBACK(onScriptDialog), &host);
}

bool confirmClose(Host& host) {
  if (!host.dirty || host.closing) return true;
  return ask(host, GTK_MESSAGE_WARNING,
             "Há trabalho que ainda não foi salvo. Fechar o KolmiPro Desktop mesmo assim?", "close", true, "Fechar");
}

}  // namespace kp
