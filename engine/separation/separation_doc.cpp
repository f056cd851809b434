/*
 * Maps the separation enums to their names and finds channels by id.
 */
#include "engine/separation/separation_doc.h"

namespace kp {

const char* separationModeName(SeparationMode m) {
  switch (m) {
    case SeparationMode::spot: return "spot";
    case SeparationMode::cmyk: return "cmyk";
    case SeparationMode::simulated: return "simulated";
  }
  // A value outside the listed enumerators falls back to the first name.
  return "spot";
}

const char* editModeName(EditMode m) {
  switch (m) {
    case EditMode::move: return "move";
    case EditMode::add: return "add";
    case EditMode::remove: return "remove";
  }
  return "move";
}

const char* inkRoleName(InkRole r) {
  switch (r) {
    case InkRole::c: return "c";
    case InkRole::m: return "m";
    case InkRole::y: return "y";
    case InkRole::k: return "k";
    case InkRole::none: return "";
  }
  return "";
}

// Linear search that returns the first match.
int32_t channelIndex(const SeparationDoc& doc, std::string_view id) {
  for (size_t i = 0; i < doc.channels.size(); ++i)
    if (doc.channels[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace kp
