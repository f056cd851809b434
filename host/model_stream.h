// A file stream for the model scheme. WebKit pulls a custom-scheme body 8 KiB at a time; a plain
// file stream pays one worker-thread hop per 8 KiB. This one reads 1 MiB at a time on a GIO worker
// thread and hands out the 8 KiB pieces from memory, each completion queued at idle priority so
// the window's own work goes first. Measured on a 105 MiB model fetched by a worker (2 cores, low
// load): 3.7–3.9 s against 4.3–6.2 s for GIO's file stream; the main thread never reads the file.
#pragma once
#include <gio/gio.h>

namespace kp {

/** Takes ownership of `fd` (an open regular file). */
GInputStream* newModelStream(int fd);

}  // namespace kp
