// A strict, non-validating XML reader for SVG files coming from outside. It refuses document type
// definitions with an internal subset and any entity or element declaration (no entity expansion,
// so no entity bombs and no external fetches), keeps only elements, attributes and text, and
// builds a flat element table instead of a pointer tree: reading and walking are loops, so a file
// of 100,000 nested groups costs memory in proportion to its size and never the call stack. Reading
// is linear in the text (n log n in the attributes of one element), up to the 30 MiB limit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

struct XmlAttribute {
  std::string name, value;  // value with its entity references replaced
};

struct XmlElement {
  std::string name;  // as written, prefix included ("svg:path")
  std::vector<XmlAttribute> attributes;
  std::string text;  // the element's own text and CDATA, entities replaced
  int32_t parent = -1;
  std::vector<int32_t> children;  // in document order

  [[nodiscard]] const std::string* attribute(std::string_view name) const;
};

struct XmlDocument {
  std::vector<XmlElement> elements;  // in document order (a parent before its children)
  std::vector<int32_t> topLevel;
};

inline constexpr int64_t kSvgMaxBytes = 30LL * 1024 * 1024;

// Throws UserError with the Portuguese message on a file over 30 MiB, a UTF-16 file, a refused
// declaration or a syntax error.
[[nodiscard]] XmlDocument readXml(std::string_view text);

// Replaces the five named entities and numeric references; unknown names and bodies over 15
// characters stay as written, and a numeric reference to NUL, a surrogate or a value past U+10FFFF
// becomes nothing. Linear in the text.
void appendDecoded(std::string& out, std::string_view raw);

}  // namespace kp
