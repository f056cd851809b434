// kolmipro-desktop: the studio's window. Every setting comes from the build (see CMakeLists.txt).
#include "host/host_app.h"

// Bounds of the interface pack linked into the executable; its size in bytes is the difference of
// the two addresses.
extern "C" const uint8_t kp_ui_pack_start[];
extern "C" const uint8_t kp_ui_pack_end[];

int main(int argc, char** argv) {
  kp::HostConfig config;
  config.resourcePack = {kp_ui_pack_start, static_cast<size_t>(kp_ui_pack_end - kp_ui_pack_start)};
  // Every KP_ value is a compile-time definition, so the shipped host reads no setting from its
  // environment; runHost gets no observer, so every hook stays empty.
  config.modelsFallbackDir = KP_MODELS_FALLBACK_DIR;
  config.updater.endpoint = KP_UPDATE_ENDPOINT;
  config.updater.publicKey = KP_UPDATE_PUBLIC_KEY;
  config.updater.platformKey = KP_UPDATE_PLATFORM;
  config.updater.currentVersion = KP_VERSION;
  config.updater.limits.maxBytes = KP_UPDATE_MAX_BYTES;
  return kp::runHost(argc, argv, config);
}
