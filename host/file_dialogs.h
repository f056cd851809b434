// The native file choosers: where they start and what they remember. Both the open dialog (the
// page's file inputs) and the save dialog start in the last folder the user chose a file in during
// this run, else the user's pictures folder, else the home folder. The host keeps no files, so the
// last folder lives only as long as the window.
#pragma once
#include "host/host_state.h"

namespace kp {

/** Opens `chooser` in the folder a file chooser starts in (always an existing folder), kept on
 *  the dialog as its "kp-start-folder" data. */
void setStartFolder(const Host& host, GtkFileChooser* chooser);
/** Remembers the folder of `path` as the last one used. */
void rememberFolder(Host& host, const char* path);
/** Adds a filter named `name` matching `extensions` in lower and upper case. */
void addExtensionFilter(GtkFileChooser* chooser, const std::string& name, const std::vector<std::string>& extensions);
/** The page's file inputs answer through "Abrir imagem" (images filter first, then all files). */
void registerOpenDialog(Host& host);

}  // namespace kp
