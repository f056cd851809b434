// Saving a file that is made while it is written (a print too large to hold whole in the page).
// save_stream_open {defaultName, filter} shows the "Salvar arquivo" dialog first and answers
// {kind:"open", stream} | {kind:"cancelled"} | {kind:"error", reason}; the host then holds a
// temporary file beside the chosen one. The page POSTs the file's pieces, in order, to
// app://main/.save/{stream}/{offset} (each answered {"written":n}, or an error status with the
// reason as text); save_stream_finish {stream, size} moves the temporary file over the chosen name
// and answers {kind:"saved", path} | {kind:"error", reason}. save_stream_abort {stream}, a failed
// write and the window closing delete the temporary file, so the chosen name never holds part of
// a file. The page can write only where the user chose, as with the download flow (save_flow.h).
#pragma once
#include "host/host_state.h"

namespace kp {

void saveStreamOpen(Host& host, JSCValue* args, WebKitScriptMessageReply* reply);
void saveStreamFinish(Host& host, int stream, double size, WebKitScriptMessageReply* reply);
void saveStreamAbort(Host& host, int stream, WebKitScriptMessageReply* reply);
/** Answers `request` when it is a piece of a stream (a POST under /.save/); false otherwise. */
bool answerSaveStreamPiece(Host& host, WebKitURISchemeRequest* request);
/** Deletes the temporary files of streams never finished (the window is closing). */
void abandonSaveStreams(Host& host);

}  // namespace kp
