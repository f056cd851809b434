// The desktop host: one window, `main`, with a web view showing the embedded interface from
// app://main/, the `kpmodels` scheme for the AI models, and the command handler the page reaches
// through window.webkit.messageHandlers.kolmipro. Runs the GTK main loop until the window closes or
// an update is installed.
#pragma once
#include "host/host_config.h"
#include "host/host_observer.h"

namespace kp {

/** Process exit code. A start-up failure prints "erro ao iniciar o KolmiPro Desktop: …" and returns 1. */
int runHost(int argc, char** argv, const HostConfig& config, const HostObserver& observer = {});

}  // namespace kp
