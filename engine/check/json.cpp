/*
 * Implements the appending JSON writer and the flat-number reader. The writer builds one string
 * and keeps two flags: first_ says whether the current container still lacks an item, and
 * afterKey_ says whether the next item follows a key. Every begin and value call passes through
 * separate() before writing. The reader is a cursor over the input that throws the caller's
 * message at the first departure from {"name": number, ...}.
 */
#include "engine/check/json.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/check/number_text.h"
#include "engine/core/error.h"

namespace kp {

// After a key the colon already separates, so only the flag is cleared. Otherwise a comma goes
// before every item but the first of its container.
void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_) out_.push_back(',');
  first_ = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_.push_back('{');
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  assert(!afterKey_);
  out_.push_back('}');
  // The closed container now counts as an item of its parent, so the parent's next item gets a
  // comma.
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_.push_back('[');
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  assert(!afterKey_);
  out_.push_back(']');
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  // The name is written through value(), so it gets the same separation and escaping. afterKey_
  // then keeps the value that follows from adding a comma.
  value(name);
  out_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  out_.push_back('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_.push_back('\\');
      out_.push_back(c);
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out_ += escaped;
    } else {
      out_.push_back(c);  // UTF-8 passes through unchanged
    }
  }
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  separate();
  // JSON has no literal for NaN or infinity, so both become null; only finite numbers reach
  // formatPlainNumber.
  out_ += std::isfinite(number) ? formatPlainNumber(number) : "null";
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
  separate();
  out_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  return *this;
}

namespace {

struct FlatReader {
  std::string_view s;
  // Held by reference: the message passed to parseFlatNumbers must outlive the reader.
  const std::string& message;
  size_t at = 0;

  [[noreturn]] void fail() const { throw UserError(message); }
  void skipSpace() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
  }
  void expect(char c) {
    skipSpace();
    if (at >= s.size() || s[at] != c) fail();
    ++at;
  }
  bool accept(char c) {
    skipSpace();
    if (at < s.size() && s[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Keys are plain names: no escapes are needed by any settings record.
  std::string name() {
    expect('"');
    // The name ends at the next quote. A backslash anywhere in it fails, so an escaped quote is
    // never read as part of a key.
    const size_t end = s.find('"', at);
    if (end == std::string_view::npos) fail();
    std::string out(s.substr(at, end - at));
    if (out.find('\\') != std::string::npos) fail();
    at = end + 1;
    return out;
  }
  // JSON number grammar, then strtod on a bounded copy (the input is not NUL-terminated).
  double number() {
    skipSpace();
    const size_t begin = at;
    auto digits = [&] {
      const size_t from = at;
      while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
      // Every digit group needs at least one digit, which refuses ".5", "1.", a bare "-" and "+1".
      if (at == from) fail();
    };
    if (at < s.size() && s[at] == '-') ++at;
    digits();
    if (at < s.size() && s[at] == '.') {
      ++at;
      digits();
    }
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
      ++at;
      if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
      digits();
    }
    // More than 64 characters fails before the copy is made, which bounds the temporary string.
    if (at - begin > 64) fail();
    const std::string text(s.substr(begin, at - begin));
    const double v = std::strtod(text.c_str(), nullptr);
    // strtod returns infinity when the value overflows, as with 1e999, and that fails here.
    if (!std::isfinite(v)) fail();
    return v;
  }
};

}  // namespace

std::map<std::string, double> parseFlatNumbers(std::string_view json, const std::string& message) {
  FlatReader r{json, message};
  std::map<std::string, double> out;
  r.expect('{');
  // An empty object is accepted. Otherwise at least one pair is required, so a trailing comma
  // fails in name().
  if (!r.accept('}')) {
    do {
      std::string k = r.name();
      r.expect(':');
      // emplace reports false for a key already present, so a repeated key fails.
      if (!out.emplace(std::move(k), r.number()).second) r.fail();
    } while (r.accept(','));
    r.expect('}');
  }
  // Only whitespace may follow the closing brace; trailing text such as "x" fails.
  r.skipSpace();
  if (r.at != json.size()) r.fail();
  return out;
}

}  // namespace kp
