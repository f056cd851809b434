/*
 * Holds a fixed table of named presets and merges one into given settings on request. Each
 * preset's values are a JSON object read by readHalftoneSettings over a base. The base is either
 * the caller's settings directly, or those settings with the shared selective values applied
 * first. The preset's own values therefore win over the base, and fields that neither names keep
 * the caller's.
 */
#include "engine/halftone/presets.h"


namespace kp {
namespace {

struct Preset {
  std::string_view id;
  bool selectiveBase;      // starts from the common selective values
  std::string_view values;  // JSON object with the stored field names, applied after the base
};

constexpr std::string_view kSelectiveBase =
    R"({"processing":"selective","followShirt":true,"method":"chroma","protection":"auto","edgeProtection":"normal",)"
    R"("levelBlack":30,"levelGamma":1.2,"levelWhite":195,"transitionOnly":true,"fadeMm":6,"inkLift":0.15,)"
    R"("cleanup":"normal","shape":"circle","lpi":35,"minDotMm":0.15,"angleDeg":45})";

const std::vector<Preset>& presets() {
  // Built once on first use. The ids and values are views of string literals, so they stay valid
  // for the whole run.
  static const std::vector<Preset> all = {
      {"dtf-seletivo", true, "{}"},
      {"preta", true, R"({"shirtColor":"#151517","protection":"normal","levelWhite":185})"},
      {"branca", true, R"({"shirtColor":"#f3f3f1","protection":"normal","levelBlack":40,"levelWhite":200})"},
      {"colorida", true, R"({"protection":"strong","levelBlack":55,"levelGamma":1.1,"levelWhite":185})"},
      {"degrade", true, R"({"levelBlack":25,"levelGamma":1,"levelWhite":235,"lpi":45,"minDotMm":0.12,"fadeMm":20})"},
      {"sombras", true,
       R"({"method":"luma","protection":"soft","levelBlack":40,"levelGamma":1.1,"levelWhite":215,"cleanup":"strong","fadeMm":20})"},
      {"mono", false, R"({"processing":"mono","inkColor":"#ffffff","shape":"circle","lpi":35,"minDotMm":0.15,"detail":0.35,"angleDeg":45})"},
      {"completo", false, R"({"processing":"color","shape":"circle","lpi":35,"minDotMm":0.15,"detail":0.35,"angleDeg":45})"},
  };
  return all;
}

}  // namespace

const std::vector<std::string_view>& halftonePresetIds() {
  // Ids are listed in table order and also refer to the static literals.
  static const std::vector<std::string_view> ids = [] {
    std::vector<std::string_view> v;
    for (const Preset& p : presets()) v.push_back(p.id);
    return v;
  }();
  return ids;
}

std::optional<HalftoneSettings> applyHalftonePreset(const HalftoneSettings& s, std::string_view id) {
  for (const Preset& p : presets()) {
    if (p.id != id) continue;
    // Both JSON texts are parsed again on each call. The second read layers the preset's values
    // over whichever base was chosen.
    const HalftoneSettings base = p.selectiveBase ? readHalftoneSettings(parseJson(kSelectiveBase, "preset"), s) : s;
    return readHalftoneSettings(parseJson(p.values, "preset"), base);
  }
  // An id not found in the table yields none.
  return std::nullopt;
}

}  // namespace kp
