// kolmipro-desktop-testhost: the real host for the end-to-end tests, never shipped. It differs from
// kolmipro-desktop only in what it is given: the control channel of test_control.h, and settings
// the tests provide through the environment (an interface pack to serve instead of the embedded
// one, the models fallback folder, the update endpoint, key, certificate authority and size cap).
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/host_app.h"
#include "host/test_control.h"

extern "C" const uint8_t kp_ui_pack_start[];
extern "C" const uint8_t kp_ui_pack_end[];

static std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int main(int argc, char** argv) {
  kp::HostConfig config;
  static std::vector<uint8_t> pack;
  if (const std::string path = env("KP_TEST_RESOURCE_PACK"); !path.empty()) {
    std::ifstream in(path, std::ios::binary);
    pack.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    config.resourcePack = pack;
  } else {
    config.resourcePack = {kp_ui_pack_start, static_cast<size_t>(kp_ui_pack_end - kp_ui_pack_start)};
  }
  config.modelsFallbackDir = env("KP_TEST_MODELS_FALLBACK");
  config.dataDirName = "kolmipro-desktop-test";
  config.updater.endpoint = env("KP_TEST_UPDATE_ENDPOINT");
  config.updater.publicKey = env("KP_TEST_UPDATE_PUBLIC_KEY");
  config.updater.limits.caFile = env("KP_TEST_UPDATE_CA");
  config.updater.limits.maxBytes = std::strtoull(env("KP_TEST_UPDATE_MAX_BYTES").c_str(), nullptr, 10);
  if (config.updater.limits.maxBytes == 0) config.updater.limits.maxBytes = 512ull << 20;
  config.updater.platformKey = KP_UPDATE_PLATFORM;
  config.updater.currentVersion = KP_VERSION;
  return kp::runHost(argc, argv, config, kp::makeTestControl());
}
