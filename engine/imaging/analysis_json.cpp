/*
 * Serialises an ImageAnalysis into one JSON object by appending to a single string in the field
 * order the header documents. Integers go through std::to_string, shares through appendJsonNumber,
 * and the kind name and reason through appendJsonString.
 */
#include "engine/imaging/analysis.h"
#include "engine/core/json.h"

namespace kp {

std::string analysisToJson(const ImageAnalysis& a) {
  std::string j = "{\"width\":";
  j += std::to_string(a.width);
  j += ",\"height\":";
  j += std::to_string(a.height);
  j += ",\"transparentShare\":";
  appendJsonNumber(j, a.transparentShare);
  j += ",\"flatShare\":";
  appendJsonNumber(j, a.flatShare);
  j += ",\"palette\":[";
  for (size_t k = 0; k < a.palette.size(); ++k) {
    // The comma goes before every palette entry except the first, so an empty palette yields
    // "palette":[].
    j += k ? ",{\"rgb\":[" : "{\"rgb\":[";
    for (int c = 0; c < 3; ++c) {
      if (c) j += ',';
      j += std::to_string(a.palette[k].rgb[c]);
    }
    j += "],\"share\":";
    appendJsonNumber(j, a.palette[k].share);
    j += '}';
  }
  j += "],\"paletteCoverage\":";
  appendJsonNumber(j, a.paletteCoverage);
  j += ",\"tightShare\":";
  appendJsonNumber(j, a.tightShare);
  j += ",\"blockSize\":";
  j += std::to_string(a.blockSize);
  j += ",\"fakeBackground\":";
  // An absent checkerboard is written as the JSON literal null rather than omitted, so the key is
  // always present.
  if (a.fakeBackground) {
    j += "{\"light\":";
    j += std::to_string(a.fakeBackground->light);
    j += ",\"dark\":";
    j += std::to_string(a.fakeBackground->dark);
    j += ",\"size\":";
    j += std::to_string(a.fakeBackground->size);
    j += '}';
  } else {
    j += "null";
  }
  j += ",\"suggested\":";
  appendJsonString(j, kindName(a.suggested));
  j += ",\"reason\":";
  appendJsonString(j, a.reason);
  j += '}';
  return j;
}

}  // namespace kp
