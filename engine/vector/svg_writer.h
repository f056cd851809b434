// Writes a vector document as SVG text: an XML declaration, an optional credit comment, the root
// with its size and view box, an optional title and one `path` element per object.
#pragma once
#include <string>

#include "engine/vector/vector_document.h"

namespace kp {

struct SvgWriteOptions {
  std::string credit;          // empty: no comment
  bool includeHidden = false;  // hidden objects written with display="none"
};

[[nodiscard]] std::string writeSvg(const VectorDocument& document, const SvgWriteOptions& options = {});

// "&", "<", ">" and the double quote as entities.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace kp
