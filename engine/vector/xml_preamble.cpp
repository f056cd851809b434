/*
 * Drops an XML declaration found after leading white space (taking that space with it) and copies
 * the text between comments, so text without a declaration keeps its leading space.
 */
#include "engine/vector/xml_preamble.h"

#include "engine/vector/svg_number.h"

namespace kp {

std::string stripXmlPreamble(std::string_view text) {
  std::string_view rest = text;
  if (const std::string_view trimmed = trimSpace(rest); trimmed.substr(0, 5) == "<?xml") {
    const size_t end = trimmed.find("?>");
    rest = end == std::string_view::npos ? std::string_view{} : trimmed.substr(end + 2);
  }
  std::string out;
  for (;;) {
    const size_t open = rest.find("<!--");
    if (open == std::string_view::npos) break;
    out.append(rest.substr(0, open));
    // The search for "-->" starts after "<!--", so "<!-->" does not close itself.
    const size_t close = rest.find("-->", open + 4);
    rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 3);
  }
  out.append(rest);
  return out;
}

}  // namespace kp
