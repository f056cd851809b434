// Compact JSON for the check's edge: a writer for the report and a reader for the flat settings
// record {"name": number, ...} that comes with each request. Not a general JSON library: the
// reader accepts only one object of numbers (and ignores no syntax errors); strings, arrays and
// nesting are refused there.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kp {

// Appends JSON text in order; the caller pairs begin/end calls (checked by assertions only).
// Commas and key quoting are handled here.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(double number);  // non-finite numbers are written as null
  JsonWriter& value(int64_t number);
  JsonWriter& value(int32_t number) { return value(int64_t{number}); }
  JsonWriter& value(bool flag);
  [[nodiscard]] const std::string& text() const { return out_; }

 private:
  void separate();
  std::string out_;
  bool first_ = true;  // no value yet in the innermost container
  bool afterKey_ = false;
};

// {"a": 1, "b": 2.5} → {a: 1, b: 2.5}. Throws UserError(`message`) on anything else, on
// non-finite numbers and on repeated keys.
[[nodiscard]] std::map<std::string, double> parseFlatNumbers(std::string_view json, const std::string& message);

}  // namespace kp
