// A file stream for the model scheme that keeps the window painting. WebKit pulls a custom-scheme
// body 8 KiB at a time and finishes each read on the main loop ahead of GTK's redraws, so a plain
// file stream (one worker-thread hop per 8 KiB) stalled the page's frames for seconds during a
// 100 MB model. This stream reads 1 MiB at a time on a GIO worker thread and hands out the 8 KiB
// pieces from memory, each completion queued at idle priority: redraws and input always go first.
#pragma once
#include <gio/gio.h>

namespace kp {

/** Takes ownership of `fd` (an open regular file). */
GInputStream* newModelStream(int fd);

}  // namespace kp
