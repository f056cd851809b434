/*
 * Serializes results for the image worker. headerProbeToJson writes either the bytes still needed
 * or, after the decode-budget check, the format and size. packLevels writes a length-prefixed JSON
 * table followed by each level's pixels at the 16-byte-aligned offsets that the table lists.
 */
#include "engine/imaging/worker_results.h"

#include <algorithm>

#include "engine/core/json.h"

namespace kp {

std::string headerProbeToJson(const HeaderProbe& probe, int32_t orientation) {
  std::string json;
  if (!probe.header) {
    json = "{\"needBytes\":";
    json += std::to_string(probe.needBytes);
    json += '}';
    return json;
  }
  // The check runs before any JSON is built, so an oversized header produces the error rather than
  // its dimensions.
  checkDecodeBudget(*probe.header);
  json = "{\"format\":";
  appendJsonString(json, formatName(probe.header->format));
  json += ",\"width\":";
  json += std::to_string(probe.header->width);
  json += ",\"height\":";
  json += std::to_string(probe.header->height);
  if (orientation != 1) json += ",\"orientation\":" + std::to_string(orientation);
  json += '}';
  return json;
}

std::string packLevels(const std::vector<Raster>& levels, int32_t nativeWidth, int32_t nativeHeight) {
  auto tableFor = [&](int64_t firstOffset) {
    std::string t = "{";
    if (nativeWidth > 0) t += "\"native\":{\"w\":" + std::to_string(nativeWidth) + ",\"h\":" + std::to_string(nativeHeight) + "},";
    t += "\"width\":";
    t += std::to_string(levels.empty() ? 0 : levels[0].width);
    t += ",\"height\":";
    t += std::to_string(levels.empty() ? 0 : levels[0].height);
    t += ",\"levels\":[";
    int64_t offset = firstOffset;
    for (size_t k = 0; k < levels.size(); ++k) {
      const int64_t size = Raster::byteSize(levels[k].width, levels[k].height);
      t += k ? ",{\"w\":" : "{\"w\":";
      t += std::to_string(levels[k].width);
      t += ",\"h\":";
      t += std::to_string(levels[k].height);
      t += ",\"offset\":";
      t += std::to_string(offset);
      t += ",\"size\":";
      t += std::to_string(size);
      t += '}';
      // Each level is padded to a multiple of 16: 37×23×4 = 3404 bytes occupy 3408.
      offset += (size + 15) / 16 * 16;
    }
    t += "]}";
    return t;
  };
  // The table's length depends on the offsets' digits, which depend on the table's length: grow the
  // assumed start until the table fits before it (two rounds at most in practice).
  int64_t start = 16;
  std::string table = tableFor(start);
  // The table plus its 4-byte length must end at or before start; start is rounded up to 16 so the
  // first offset stays aligned.
  while (4 + static_cast<int64_t>(table.size()) > start) {
    start = (4 + static_cast<int64_t>(table.size()) + 15) / 16 * 16;
    table = tableFor(start);
  }
  int64_t total = start;
  for (const Raster& r : levels) total += (Raster::byteSize(r.width, r.height) + 15) / 16 * 16;
  // The buffer starts zero-filled, so the padding after each level is zero.
  std::string out(static_cast<size_t>(total), '\0');
  const auto j = static_cast<uint32_t>(table.size());
  // Table length as a little-endian uint32.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((j >> (8 * i)) & 0xff);
  std::copy(table.begin(), table.end(), out.begin() + 4);
  int64_t offset = start;
  for (const Raster& r : levels) {
    std::copy(r.pixels.begin(), r.pixels.end(), out.begin() + offset);
    // Uses the same padding rule as tableFor, so pixels land exactly at the offsets the table
    // states.
    offset += (static_cast<int64_t>(r.pixels.size()) + 15) / 16 * 16;
  }
  return out;
}

}  // namespace kp
