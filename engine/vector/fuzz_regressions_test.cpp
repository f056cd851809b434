// Replays the inputs that once broke the fuzz targets (engine/vector/fuzz-regressions/, named
// import-* or path-*) and the hand-written hostile cases beside them: each must end in a result or
// a UserError, never a crash. The files are read natively; the wasm build has NODERAWFS, so the
// same test reads them there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/error.h"
#include "engine/vector/editable_path.h"
#include "engine/vector/path_compact.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/svg_writer.h"

#ifndef KP_VECTOR_REGRESSIONS
#define KP_VECTOR_REGRESSIONS "engine/vector/fuzz-regressions"
#endif

namespace kp {
namespace {

TEST(FuzzRegressions, EveryKeptInputEndsCleanly) {
  const std::filesystem::path dir = KP_VECTOR_REGRESSIONS;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    if (name.starts_with("import-")) {
      (void)validateSvg(text);
      try {
        (void)writeSvg(importSvg(text).document);
      } catch (const UserError&) {
      }
    } else if (name.starts_with("path-")) {
      (void)compactPath(text);
      try {
        (void)writePathData(parsePathData(text));
      } catch (const UserError&) {
      }
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace kp
