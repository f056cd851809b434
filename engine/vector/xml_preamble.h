// The preamble of an SVG text that the vector code's own scanners look past: a leading XML
// declaration ("<?xml … ?>", after any white space) and every comment. A comment or declaration
// without its end takes the rest of the text. Linear in the text.
#pragma once
#include <string>
#include <string_view>

namespace kp {

[[nodiscard]] std::string stripXmlPreamble(std::string_view text);

}  // namespace kp
