// Default names offered by the save dialog come from the page, so they are cleaned here: the page may
// suggest a name, never a folder. Separators become "_", control characters are dropped, leading
// dots and surrounding spaces go (no hidden files, no "." or ".."), and the name is cut to 200 bytes
// on a UTF-8 boundary keeping its extension.
#pragma once
#include <string>
#include <string_view>

namespace kp {

/** Always a usable file name; "arquivo" when nothing is left. */
[[nodiscard]] std::string sanitizeFileName(std::string_view suggested);

}  // namespace kp
