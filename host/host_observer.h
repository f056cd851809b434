// Observation points used only by the separately built test host, which drives the real window
// through them (answering a dialog the way a click would, reading what a scheme answered). The
// shipped executable never sets them: every member stays empty and costs one test per event.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kp {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HostObserver {
  std::function<void(GtkWindow* window, WebKitWebView* view)> started;
  /** A modal or file dialog is on screen (`kind`: "alert", "confirm", "close", "save", "open"). */
  std::function<void(GtkDialog* dialog, const std::string& kind)> dialogShown;
  std::function<void(const std::string& uri, int status, const HeaderList& headers, uint64_t bodyBytes)> schemeAnswered;
  std::function<void(const std::string& result)> saveFinished;
  /** Shows a folder instead of the desktop's file manager (the test host reports it). */
  std::function<void(const std::string& folderUri)> showFolder;
};

}  // namespace kp
