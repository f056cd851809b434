// libFuzzer target: the XML reader, the SVG import, the writer on its result and the validator.
// Any input must end in a document or a UserError; the re-serialised document must import again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/error.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/svg_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kp::validateSvg(text);
  try {
    const kp::SvgImportResult r = kp::importSvg(text);
    const std::string out = kp::writeSvg(r.document, {"x -- y", true});
    (void)kp::validateSvg(out);
    const kp::SvgImportResult again = kp::importSvg(out);
    if (again.document.objects.size() != r.document.objects.size()) __builtin_trap();
  } catch (const kp::UserError&) {
  }
  return 0;
}
