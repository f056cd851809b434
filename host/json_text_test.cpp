/*
 * Table test of jsonString: each input must give exactly the expected literal, covering quotes and
 * backslashes, newline against other control bytes, NUL and DEL, untouched accented UTF-8 and the
 * two script line separators.
 */
#include "host/json_text.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

TEST(JsonString, EscapesForJsonAndForScript) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.2.0", "\"0.2.0\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"linha\nnova\ttab", "\"linha\\nnova\\u0009tab\""},
      {std::string("\0\x1f\x7f", 3), "\"\\u0000\\u001f\\u007f\""},
      {"Correções — ok", "\"Correções — ok\""},
      {"sep\xe2\x80\xa8par\xe2\x80\xa9", "\"sep\\u2028par\\u2029\""},  // line breaks in script source
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(jsonString(in), out) << in;
}

}  // namespace
}  // namespace kp
