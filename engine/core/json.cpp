/*
 * Reads JSON text into a JsonValue tree with a recursive-descent Reader, and writes strings and
 * numbers back as JSON. parseJson creates a Reader for one call. document() checks the byte limit,
 * reads one value and then accepts only whitespace after it. Every error throws UserError with the
 * caller's message, so no error reports a position. Objects keep their members in input order, and
 * duplicate keys are refused. The numberIn, clampedNumber, boolOr and stringOr helpers read
 * optional fields and fall back to a default when a field is absent or has the wrong type.
 */
#include "engine/core/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/error.h"
#include "engine/core/number_text.h"

namespace kp {

// The scan is linear and returns the first match; the parser refuses duplicate keys, so that match
// is the only one.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

namespace {

class Reader {
 public:
  // message_ is kept by reference, so the string must outlive the Reader; parseJson uses the
  // Reader only within its own call.
  Reader(std::string_view text, const std::string& message, const JsonLimits& limits)
      : text_(text), message_(message), limits_(limits) {}

  JsonValue document() {
    if (static_cast<int64_t>(text_.size()) > limits_.maxBytes) fail();
    JsonValue v = value(0);
    space();
    // Any text left after the first value, as in "1 2", is an error.
    if (pos_ != text_.size()) fail();
    return v;
  }

 private:
  [[noreturn]] void fail() const { throw UserError(message_); }

  void space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  // At the end of the text peek returns '\0', which no check below accepts, so truncated input
  // fails.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail();
    ++pos_;
  }
  void word(std::string_view w) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal and fails.
    if (text_.substr(pos_, w.size()) != w) fail();
    pos_ += w.size();
  }

  JsonValue value(int32_t depth) {
    // The top value has depth 0 and each nested object or array adds one.
    if (depth > limits_.maxDepth) fail();
    space();
    JsonValue v;
    const char c = peek();
    if (c == '{') {
      v.type = JsonValue::Type::object;
      ++pos_;
      space();
      // The comma operator steps past the closing brace and then returns v.
      if (peek() == '}') return ++pos_, v;
      for (;;) {
        space();
        std::string key = string();
        // A repeated key fails the whole parse instead of replacing the earlier value.
        if (v.find(key)) fail();
        space();
        expect(':');
        v.members.push_back({std::move(key), value(depth + 1)});
        space();
        if (peek() == '}') return ++pos_, v;
        // After a comma the loop expects a key, so a trailing comma before '}' fails in string().
        expect(',');
      }
    }
    if (c == '[') {
      v.type = JsonValue::Type::array;
      ++pos_;
      space();
      if (peek() == ']') return ++pos_, v;
      for (;;) {
        v.items.push_back(value(depth + 1));
        space();
        if (peek() == ']') return ++pos_, v;
        // In "[1,]" the next value() reads ']' as a number and fails, because it has no digits.
        expect(',');
      }
    }
    if (c == '"') {
      v.type = JsonValue::Type::string;
      v.string = string();
    } else if (c == 't' || c == 'f') {
      v.type = JsonValue::Type::boolean;
      v.boolean = c == 't';
      word(v.boolean ? "true" : "false");
    } else if (c == 'n') {
      // null keeps the type the JsonValue was default-constructed with.
      word("null");
    } else {
      v.type = JsonValue::Type::number;
      v.number = number();
    }
    return v;
  }

  double number() {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (peek() == '-') ++pos_;
    // A leading zero is read alone, so "01" stops after "0"; the '1' that remains then fails at
    // the caller.
    if (peek() == '0') ++pos_;
    else if (digits() == 0) fail();
    if (peek() == '.') {
      ++pos_;
      if (digits() == 0) fail();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (digits() == 0) fail();
    }
    // strtod reads the C locale's decimal point, and nothing here ever sets another locale.
    const std::string token(text_.substr(start, pos_ - start));
    const double n = std::strtod(token.c_str(), nullptr);
    // Values that overflow, such as 1e400, become infinite in strtod and are refused.
    if (!std::isfinite(n)) fail();
    return n;
  }

  uint32_t hex4() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = peek();
      ++pos_;
      u <<= 4;
      if (h >= '0' && h <= '9') u |= h - '0';
      else if (h >= 'a' && h <= 'f') u |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') u |= h - 'A' + 10;
      else fail();
    }
    return u;
  }

  static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) fail();
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Raw control characters are not allowed inside a string; they must be escaped.
      if (static_cast<unsigned char>(c) < 0x20) fail();
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      const char e = peek();
      ++pos_;
      switch (e) {
        case '"': case '\\': case '/': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00) {
            word("\\u");
            const uint32_t low = hex4();
            if (low < 0xDC00 || low >= 0xE000) fail();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            fail();
          }
          appendUtf8(out, cp);
          break;
        }
        default: fail();
      }
    }
  }

  std::string_view text_;
  const std::string& message_;
  JsonLimits limits_;
  size_t pos_ = 0;
};

}  // namespace

JsonValue parseJson(std::string_view text, const std::string& message, const JsonLimits& limits) {
  return Reader(text, message, limits).document();
}

double numberIn(const JsonValue* object, std::string_view key, double fallback, double lo, double hi) {
  const JsonValue* v = object ? object->find(key) : nullptr;
  // A value out of range gives the fallback here, while clampedNumber moves it to the range. With
  // lo 0 and hi 1, a value of 5 gives the fallback here and 1 there.
  return v && v->isNumber() && v->number >= lo && v->number <= hi ? v->number : fallback;
}

double clampedNumber(const JsonValue* object, std::string_view key, double fallback, double lo, double hi) {
  const JsonValue* v = object ? object->find(key) : nullptr;
  return v && v->isNumber() ? std::clamp(v->number, lo, hi) : fallback;
}

bool boolOr(const JsonValue* object, std::string_view key, bool fallback) {
  const JsonValue* v = object ? object->find(key) : nullptr;
  return v && v->isBoolean() ? v->boolean : fallback;
}

std::string stringOr(const JsonValue* object, std::string_view key, const std::string& fallback) {
  const JsonValue* v = object ? object->find(key) : nullptr;
  return v && v->isString() ? v->string : fallback;
}

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      // Bytes of 0x80 and above are copied unchanged, so UTF-8 text passes through as it is.
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void appendJsonNumber(std::string& out, double value) {
  // JSON has no infinity or NaN, so non-finite values are written as null.
  out += std::isfinite(value) ? formatPlainNumber(value) : "null";
}

}  // namespace kp
