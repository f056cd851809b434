/*
 * Unit tests for the strict JSON reader and writer. They cover parsing nested values, refusing
 * text that breaks strict syntax, the depth and byte limits, number and string writing that reads
 * back unchanged, and the fallbacks of the member readers.
 */
#include "engine/core/json.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"

namespace kp {
namespace {

TEST(Json, ReadsNestedValues) {
  const JsonValue v = parseJson(R"( {"a": [1, -2.5e1, true, null], "b": {"c": "x\"\u00e9\ud83d\ude00"}} )", "bad");
  ASSERT_TRUE(v.isObject());
  const JsonValue* a = v.find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->items.size(), 4u);
  EXPECT_EQ(a->items[1].number, -25);
  EXPECT_TRUE(a->items[2].boolean);
  EXPECT_EQ(a->items[3].type, JsonValue::Type::null);
  EXPECT_EQ(v.find("b")->find("c")->string, "x\"\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(v.find("missing"), nullptr);
}

// Each text breaks one rule: empty input, unclosed object, trailing comma, missing comma, single
// quotes, leading zero, bare point on either side, NaN, a number that overflows, a repeated key, a
// raw control character, a lone surrogate, trailing text, a cut-off literal and a missing colon.
TEST(Json, RefusesWhatIsNotStrictJson) {
  for (const char* text : {"", "{", "{\"a\":1,}", "[1 2]", "{'a':1}", "01", "1.", ".5", "NaN", "1e999",
                           "{\"a\":1,\"a\":2}", "\"\x01\"", "\"\\ud800\"", "[1] x", "tru", "{\"a\" 1}"}) {
    EXPECT_THROW((void)parseJson(text, "bad"), UserError) << text;
  }
}

TEST(Json, EnforcesLimits) {
  // With the default maxDepth of 32, 40 nested arrays are refused while 30 pass.
  EXPECT_THROW((void)parseJson(std::string(40, '[') + std::string(40, ']'), "bad"), UserError);
  EXPECT_NO_THROW((void)parseJson(std::string(30, '[') + std::string(30, ']'), "bad"));
  // Seven bytes of text against a limit of four.
  EXPECT_THROW((void)parseJson("[1,2,3]", "bad", {.maxBytes = 4}), UserError);
}

TEST(Json, WritesShortestRoundTripNumbersAndEscapedStrings) {
  std::string out;
  // -0.0 compares equal to 0, so its round trip holds even though it is written as "0".
  for (const double v : {0.1, 25.0, -0.0, 1.0 / 3, 1e21}) {
    out.clear();
    appendJsonNumber(out, v);
    EXPECT_EQ(parseJson(out, "bad").number, v) << out;
  }
  const std::pair<double, const char*> written[] = {{0.1, "0.1"}, {10, "10"}, {300, "300"}, {-25, "-25"},
                                                   {1e6, "1000000"}, {0.00025, "0.00025"}, {-0.0, "0"}};
  for (const auto& [v, text] : written) {
    out.clear();
    appendJsonNumber(out, v);
    EXPECT_EQ(out, text);
  }
  out.clear();
  appendJsonString(out, "a\"b\\\n");
  EXPECT_EQ(out, R"("a\"b\\\u000a")");
  EXPECT_EQ(parseJson(out, "bad").string, "a\"b\\\n");
}

TEST(Json, MemberReadersFallBackOnMissingWrongTypeAndOutOfRange) {
  const JsonValue v = parseJson(R"({"n":7,"big":40,"s":"x","b":true})", "bad");
  struct Case {
    const char* key;
    double within, clamped;  // numberIn / clampedNumber over [0, 10], fallback 5
  };
  // "big" (40) lies outside [0, 10], so numberIn falls back to 5 while clampedNumber clamps to 10;
  // a string member and a missing key both give the fallback.
  const Case cases[] = {{"n", 7, 7}, {"big", 5, 10}, {"s", 5, 5}, {"missing", 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(numberIn(&v, c.key, 5, 0, 10), c.within) << c.key;
    EXPECT_EQ(clampedNumber(&v, c.key, 5, 0, 10), c.clamped) << c.key;
  }
  EXPECT_EQ(numberIn(nullptr, "n", 5, 0, 10), 5);
  // This points at the number 7 itself, which is not an object, so the fallback comes back.
  EXPECT_EQ(numberIn(&v.find("n")[0], "n", 5, 0, 10), 5);  // not an object
  EXPECT_TRUE(boolOr(&v, "b", false));
  // A number is never read as a boolean, so the fallback wins.
  EXPECT_FALSE(boolOr(&v, "n", false));
  EXPECT_EQ(stringOr(&v, "s"), "x");
  EXPECT_EQ(stringOr(&v, "b", "y"), "y");
}

}  // namespace
}  // namespace kp
