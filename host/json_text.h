// JSON text for the few records the host sends to the page. Strings are escaped so the text is also
// a valid JavaScript expression (U+2028 and U+2029 included), since events are delivered as script.
#pragma once
#include <string>
#include <string_view>

namespace kp {

[[nodiscard]] std::string jsonString(std::string_view utf8);

}  // namespace kp
