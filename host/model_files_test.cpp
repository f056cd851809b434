/*
 * Checks the model name list and the folder choice with plain strings and a fake folder test, so
 * no file system is touched.
 */
#include "host/model_files.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

TEST(ModelFiles, OnlyTheFourNamesExactly) {
  // Only leading slashes are forgiven: a change of case, a subfolder, "..", a trailing slash, a
  // percent-escaped NUL (never decoded) and a leading space all fall outside the four names.
  const std::pair<const char*, const char*> cases[] = {
      {"/standard.onnx", "standard.onnx"}, {"/light.onnx", "light.onnx"},     {"//portrait.onnx", "portrait.onnx"},
      {"general.onnx", "general.onnx"},    {"/Portrait.onnx", nullptr},        {"/sub/portrait.onnx", nullptr},
      {"/../portrait.onnx", nullptr},      {"/x.onnx", nullptr},               {"/", nullptr},
      {"/portrait.onnx/", nullptr},        {"/portrait.onnx%00", nullptr},     {"/ portrait.onnx", nullptr},
  };
  for (const auto& [path, name] : cases) {
    const auto got = allowedModelName(path);
    if (name) EXPECT_EQ(got, std::string_view(name)) << path;
    else EXPECT_FALSE(got) << path;
  }
}

TEST(ModelFiles, FolderBesideTheExecutableWinsEvenWhenEmpty) {
  const auto exists = [](const std::string& p) { return p == "/opt/kp/models"; };
  // The fake test knows only /opt/kp/models, so that folder is chosen whether or not any model is
  // in it; other executable folders fall back to /src/models.
  EXPECT_EQ(modelFolder("/opt/kp", "/src/models", exists), "/opt/kp/models");
  EXPECT_EQ(modelFolder("/usr/bin", "/src/models", exists), "/src/models");
  EXPECT_EQ(modelFolder(std::nullopt, "/src/models", exists), "/src/models");
  EXPECT_FALSE(modelFolder("/usr/bin", "", exists));  // a build without the fallback
}

}  // namespace
}  // namespace kp
