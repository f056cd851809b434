/*
 * Routes the page's file inputs through a GTK open dialog and holds the folder handling it shares
 * with the save dialog. onRunFileChooser builds a modal dialog in the folder chosen by
 * setStartFolder. It keeps a reference on the WebKit request inside an OpenState and returns at
 * once. onOpenResponse later answers the request and stores the first chosen file's folder in
 * host.lastFolder for the next dialog, then frees the state, the reference and the dialog.
 */
#include "host/file_dialogs.h"

#include <algorithm>
#include <memory>

namespace kp {
namespace {

const std::vector<std::string> kImageExtensions = {"png", "jpg", "jpeg", "webp", "gif", "svg"};

// Null, empty and non-directory paths all fail, so a folder removed since it was remembered falls
// back to the next choice.
bool isFolder(const char* path) { return path && *path && g_file_test(path, G_FILE_TEST_IS_DIR); }

struct OpenState {
  Host* host;
  WebKitFileChooserRequest* request;
};

void onOpenResponse(GtkDialog* dialog, gint response, gpointer data) {
  // Takes ownership of the OpenState allocated in onRunFileChooser, so it is freed on every
  // response.
  std::unique_ptr<OpenState> s(static_cast<OpenState*>(data));
  GSList* files = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)) : nullptr;
  std::vector<const char*> paths;
  for (GSList* f = files; f; f = f->next) paths.push_back(static_cast<const char*>(f->data));
  // Cancel, closing the dialog, or an accept with no files all cancel the request.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(s->request);
  } else {
    rememberFolder(*s->host, paths.front());
    // select_files takes a null-terminated array, hence the trailing null.
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(s->request, paths.data());
  }
  // paths borrows the strings in files, so the list is freed only after select_files has used
  // them.
  g_slist_free_full(files, g_free);
  g_object_unref(s->request);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  Host& host = *static_cast<Host*>(data);
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Abrir imagem", host.window, GTK_FILE_CHOOSER_ACTION_OPEN, "Cancelar",
                                                  GTK_RESPONSE_CANCEL, "Abrir", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, webkit_file_chooser_request_get_select_multiple(request));
  setStartFolder(host, chooser);
  addExtensionFilter(chooser, "Imagens (PNG, JPG, WebP, GIF, SVG)", kImageExtensions);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "Todos os arquivos");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The extra reference keeps request alive until onOpenResponse releases it; returning TRUE tells
  // WebKit the request is being handled.
  auto* state = new OpenState{&host, WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request))};
  g_signal_connect(dialog, "response", G_CALLBACK(onOpenResponse), state);
  gtk_widget_show(dialog);
  if (host.observer.dialogShown) host.observer.dialogShown(GTK_DIALOG(dialog), "open");
  return TRUE;
}

}  // namespace

void setStartFolder(const Host& host, GtkFileChooser* chooser) {
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  // Order of preference: the last folder used, then the pictures folder, then the home folder.
  const std::string folder = isFolder(host.lastFolder.c_str()) ? host.lastFolder : isFolder(pictures) ? pictures : g_get_home_dir();
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  // The data is freed with the chooser.
  g_object_set_data_full(G_OBJECT(chooser), "kp-start-folder", g_strdup(folder.c_str()), g_free);
}

void rememberFolder(Host& host, const char* path) {
  if (!path) return;
  std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(path), g_free);
  // A folder is remembered only while it exists; otherwise lastFolder keeps its earlier value.
  if (isFolder(dir.get())) host.lastFolder = dir.get();
}

void addExtensionFilter(GtkFileChooser* chooser, const std::string& name, const std::vector<std::string>& extensions) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const auto& e : extensions) {
    // e.g. "png" adds "*.png" and "*.PNG".
    std::string lower = "*." + e, upper = lower;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    gtk_file_filter_add_pattern(filter, lower.c_str());
    // Skips adding the same pattern twice when case changes nothing, such as for digits.
    if (upper != lower) gtk_file_filter_add_pattern(filter, upper.c_str());
  }
  gtk_file_chooser_add_filter(chooser, filter);
}

void registerOpenDialog(Host& host) {
  g_signal_connect(host.view, "run-file-chooser", G_CALLBACK(onRunFileChooser), &host);
}

}  // namespace kp
