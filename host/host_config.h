// Everything the host is built with. The shipped executable fills it from build settings only
// (CMake cache variables); the separately built test host fills some fields from its environment.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "host/updater.h"

namespace kp {

struct HostConfig {
  std::string title = "KolmiPro Desktop";
  std::string applicationId = "br.com.kolmipro.desktop";
  int widthPx = 1440, heightPx = 900;        // initial inner size
  int minWidthPx = 1024, minHeightPx = 640;  // minimum inner size
  std::span<const uint8_t> resourcePack;     // the embedded interface (see resource_pack.h)
  std::string modelsFallbackDir;             // empty: no development fallback
  std::string dataDirName = "kolmipro-desktop";
  bool developerTools = false;
  UpdaterConfig updater;
};

}  // namespace kp
