/*
 * Tests the JSON writer's comma placement and escaping, and the flat-number reader's accepted
 * syntax. Every refused input must throw UserError carrying the caller's message unchanged.
 */
#include "engine/check/json.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"

namespace kp {
namespace {

TEST(Json, WriterNestsAndEscapes) {
  JsonWriter j;
  j.beginObject().key("a").value(int32_t{1}).key("b").beginArray().value(0.5).value(true).value("x\"y\\\n").endArray();
  j.key("c").beginObject().endObject().key("d").value(std::numeric_limits<double>::infinity()).key("é").value("ç").endObject();
  EXPECT_EQ(j.text(), R"({"a":1,"b":[0.5,true,"x\"y\\\u000a"],"c":{},"d":null,"é":"ç"})");
}

TEST(Json, FlatNumbers) {
  const auto m = parseFlatNumbers(R"( {"nativeW": 1000, "widthCm":25.5 ,"minDetailMm":3e-1} )", "bad");
  EXPECT_EQ(m.at("nativeW"), 1000);
  EXPECT_EQ(m.at("widthCm"), 25.5);
  EXPECT_EQ(m.at("minDetailMm"), 0.3);
  EXPECT_TRUE(parseFlatNumbers("{}", "bad").empty());
}

TEST(Json, FlatNumbersRefusesEverythingElse) {
  // Covers empty input, an unclosed object, a missing value, a trailing comma, string and array
  // values, trailing text, a repeated key, overflow, incomplete numbers, unquoted keys, a leading
  // plus and NaN.
  const char* bad[] = {"",           "{",          R"({"a":})",         R"({"a":1,})",     R"({"a":"1"})",
                       R"({"a":[1]})", R"({"a":1}x)", R"({"a":1,"a":2})", R"({"a":1e999})", R"({"a":.5})",
                       R"({"a":1.})", R"({a:1})",    R"({"a":+1})",       R"({"a":NaN})"};
  for (const char* text : bad) {
    try {
      (void)parseFlatNumbers(text, "Parâmetros inválidos.");
      // Reached only when no exception was thrown.
      ADD_FAILURE() << "accepted " << text;
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), "Parâmetros inválidos.");
    }
  }
}

}  // namespace
}  // namespace kp
