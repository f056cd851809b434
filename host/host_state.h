// What the host's pieces share while the window lives. Owned by runHost on the main thread; the
// update threads touch only `pending` (which locks) and `stopping`, and hand results back to the
// main loop.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/host_config.h"
#include "host/host_observer.h"
#include "host/resource_pack.h"
#include "host/updater.h"

namespace kp {

// What the "Salvar arquivo" dialog offers: the default name and one file-type filter.
struct SaveChoice {
  std::string defaultName;       // already sanitised
  std::string filterName;        // empty: no filter
  std::vector<std::string> extensions;
};

struct SaveTicket {
  SaveChoice choice;
  bool claimed = false;          // a download took it
  std::optional<std::string> resultJson;
  WebKitScriptMessageReply* waiting = nullptr;  // save_wait asked before the result was known
};

// A file written while it is made (save_stream.h): its pieces go to `tempPath`, beside `path`.
struct SaveStream {
  std::string path, tempPath;
  int fd = -1;
  uint64_t written = 0;
};

struct Host {
  HostConfig config;
  HostObserver observer;
  std::vector<ResourceEntry> resources;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  JSCContext* replies = nullptr;  // builds the values of command replies
  bool dirty = false;
  bool closing = false;  // the window is going away: no more questions
  bool sessionFlushed = false;  // the page wrote its session (or ran out of time): the window may go
  Pending pending;
  std::atomic<bool> stopping{false};
  std::vector<std::thread> workers;
  std::map<int, SaveTicket> saves;
  std::map<int, SaveStream> streams;
  int nextTicket = 1;  // numbers save tickets and streams alike
  std::string lastFolder;           // where the user last chose a file in a file chooser
  std::set<std::string> savedPaths;  // files written through the save dialog: their folders may be shown
};

// Pieces of the host, each in its own file.
/** Registers a URI scheme answered by `handler`, treated by WebKit as secure and CORS-enabled. */
void registerSecureScheme(Host& host, WebKitWebContext* context, const char* scheme,
                          WebKitURISchemeRequestCallback handler);
void registerAppScheme(Host& host, WebKitWebContext* context);
void registerModelScheme(Host& host, WebKitWebContext* context);
void registerCommands(Host& host, WebKitUserContentManager* manager);
void registerSaveFlow(Host& host, WebKitWebContext* context);
void registerScriptDialogs(Host& host);
/** True when the window may close (asks the user when the page reported unsaved work). */
bool confirmClose(Host& host);
/** The reply on the page's side of a command, from JSON text or an error text. */
void replyJson(Host& host, WebKitScriptMessageReply* reply, const std::string& json);
void replyError(WebKitScriptMessageReply* reply, const std::string& message);

}  // namespace kp
