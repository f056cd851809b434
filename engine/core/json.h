// A strict JSON reader for the small parameter records (settings) that cross the wasm edge and the
// command line as text, parsed once here. Strict: RFC 8259 syntax only (no comments, no trailing
// commas, no NaN), UTF-8 passed through, \u escapes decoded (surrogate pairs joined), repeated keys
// refused. Limits: `maxBytes` of text and `maxDepth` of nesting, so hostile input costs little.
// Not for big documents: the value tree copies every string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kp {

struct JsonLimits {
  int64_t maxBytes = 1 << 20;
  int32_t maxDepth = 32;
};

struct JsonMember;

struct JsonValue {
  enum class Type : uint8_t { null, boolean, number, string, array, object };
  Type type = Type::null;
  bool boolean = false;
  double number = 0;  // always finite
  std::string string;
  std::vector<JsonValue> items;                               // array
  std::vector<JsonMember> members;                            // object, in text order

  // The member named `key` of an object, or null when absent (or when this is not an object).
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
  [[nodiscard]] bool isNumber() const { return type == Type::number; }
  [[nodiscard]] bool isString() const { return type == Type::string; }
  [[nodiscard]] bool isBoolean() const { return type == Type::boolean; }
  [[nodiscard]] bool isObject() const { return type == Type::object; }
};

// A member of an object. Not a std::pair: a pair of a still-incomplete JsonValue does not compile
// with clang's view of the standard library (the fuzz build).
struct JsonMember {
  std::string key;
  JsonValue value;
};

// Throws UserError(`message`) on any syntax error, a non-finite number or a broken limit.
[[nodiscard]] JsonValue parseJson(std::string_view text, const std::string& message,
                                  const JsonLimits& limits = {});

// Member readers for records read at the storage boundary, where a value may be missing, of the
// wrong type or out of range. `object` may be null (an absent sub-object) or not an object.
// The member as a number in [lo, hi]; anything else reads as `fallback`.
[[nodiscard]] double numberIn(const JsonValue* object, std::string_view key, double fallback, double lo, double hi);
// The member as a number clamped to [lo, hi]; a missing or non-number member reads as `fallback`.
[[nodiscard]] double clampedNumber(const JsonValue* object, std::string_view key, double fallback, double lo,
                                   double hi);
[[nodiscard]] bool boolOr(const JsonValue* object, std::string_view key, bool fallback);
[[nodiscard]] std::string stringOr(const JsonValue* object, std::string_view key,
                                   const std::string& fallback = "");

// Writing helpers: `text` as a quoted JSON string; `value` as the shortest decimal that reads back
// as the same double, written positionally (10, not 1e+01; 0.00025, not 2.5e-04), the way the page
// writes numbers; non-finite values as null.
void appendJsonString(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, double value);

// Writes one JSON object into `out` member by member, placing the commas; the closing brace is
// written when the writer goes out of scope.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
  ~JsonObjectWriter() { out_.push_back('}'); }
  JsonObjectWriter(const JsonObjectWriter&) = delete;
  JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

  // Writes the key and its colon; the caller appends the value to the returned text.
  std::string& key(const char* k) {
    if (!first_) out_.push_back(',');
    first_ = false;
    appendJsonString(out_, k);
    out_.push_back(':');
    return out_;
  }
  void num(const char* k, double v) { appendJsonNumber(key(k), v); }
  void str(const char* k, std::string_view v) { appendJsonString(key(k), v); }
  void flag(const char* k, bool v) { key(k) += v ? "true" : "false"; }
  void null(const char* k) { key(k) += "null"; }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace kp
