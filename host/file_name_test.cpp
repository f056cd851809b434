/*
 * Tests sanitizeFileName against pairs of suggested and expected names. A second test checks that
 * a 304-byte name is cut to at most 200 bytes on a whole two-byte character, before ".png".
 */
#include "host/file_name.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

TEST(SanitizeFileName, KeepsANameNeverAFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"halftone-25x30cm-300dpi.png", "halftone-25x30cm-300dpi.png"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"/tmp/x.png", "_tmp_x.png"},
      {"a\\b.svg", "a_b.svg"},
      {"linha\nnova\t.png", "linhanova.png"},
      {std::string("nul\0l.png", 9), "null.png"},
      {"  .oculto.zip  ", "oculto.zip"},
      {"..", "arquivo"},
      {"", "arquivo"},
      {"camiseta \xe2\x80\x94 mockup.png", "camiseta \xe2\x80\x94 mockup.png"},
      {"bad\xff\xfe.png", "bad.png"},
      {"c1\xc2\x85x.png", "c1x.png"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitizeFileName(in), out) << in;
}

TEST(SanitizeFileName, CutsLongNamesOnACharacterKeepingTheExtension) {
  std::string longName;
  // 150 two-byte characters make 300 bytes, so with ".png" the name is 304 bytes.
  for (int i = 0; i < 150; ++i) longName += "\xc3\xa7";  // "ç", 2 bytes each
  const std::string out = sanitizeFileName(longName + ".png");
  EXPECT_LE(out.size(), 200u);
  EXPECT_TRUE(out.ends_with("\xc3\xa7.png"));
  // Removing ".png" leaves only two-byte characters, so an even size shows that none was split.
  EXPECT_EQ((out.size() - 4) % 2, 0u);
}

}  // namespace
}  // namespace kp
