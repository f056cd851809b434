// Saving a file: the page announces a save (save_prepare: default name and one file-type filter),
// then starts a download of its blob; the host takes the download, asks for the destination with
// the native "Salvar arquivo" dialog and lets WebKit write the bytes exactly there (cancelling
// writes nothing). save_wait answers how it ended: {kind:"saved", path} | {kind:"cancelled"} |
// {kind:"error", reason}. Any other download goes through the same dialog, so the page can write
// only where the user chose, and the bytes never cross the message handler.
#pragma once
#include "host/host_state.h"

namespace kp {

void savePrepare(Host& host, JSCValue* args, WebKitScriptMessageReply* reply);
/** The dialog's offer from a command's {defaultName, filter: {name, extensions}} (both optional). */
SaveChoice saveChoiceFrom(JSCValue* args);
/** The "Salvar arquivo" dialog (modal, asks before replacing a file), not yet shown. */
GtkWidget* newSaveDialog(Host& host, const SaveChoice& choice);
void showSaveDialog(Host& host, GtkWidget* dialog);
void saveWait(Host& host, int ticket, WebKitScriptMessageReply* reply);

}  // namespace kp
