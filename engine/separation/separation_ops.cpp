#include "engine/separation/separation_ops.h"

#include <algorithm>
#include <map>

#include "engine/core/color.h"
#include "engine/separation/color_namer.h"

namespace kp {
namespace {

constexpr double kAngleCycle[] = {22.5, 52.5, 82.5, 7.5, 37.5, 67.5, 15, 45};

struct ProcessInk {
  InkRole role;
  const char* name;
  const char* color;
  double angle;
};
constexpr ProcessInk kProcessInks[] = {{InkRole::c, "Ciano", "#00a0e0", 15},
                                       {InkRole::m, "Magenta", "#e0007a", 75},
                                       {InkRole::y, "Amarelo", "#ffe600", 0},
                                       {InkRole::k, "Preto", "#1a1a1a", 45}};

bool isPartName(const std::string& name, const std::string& stem) {
  return name.rfind(stem + " (parte", 0) == 0;
}

// The name without a trailing " (parte…)" marker.
std::string stemOf(const std::string& name) {
  const size_t p = name.rfind(" (parte");
  return p != std::string::npos && !name.empty() && name.back() == ')' ? name.substr(0, p) : name;
}

}  // namespace

double channelAngle(int32_t index) { return kAngleCycle[index % 8]; }

SeparationDoc createSeparation(SeparationMode mode, const std::vector<std::string>& palette) {
  SeparationDoc doc;
  doc.mode = mode;
  if (mode == SeparationMode::cmyk) {
    for (size_t i = 0; i < 4; ++i) {
      const ProcessInk& p = kProcessInks[i];
      SeparationChannel c;
      c.id = "c" + std::to_string(i + 1);
      c.name = p.name;
      c.color = p.color;
      c.role = p.role;
      c.halftone = {true, 45, p.angle, DotShape::circle};
      doc.channels.push_back(c);
    }
    return doc;
  }
  std::map<std::string, int32_t> seen;
  for (size_t i = 0; i < palette.size() && i < kMaxPalette; ++i) {
    const auto rgb = parseHexColor(palette[i]);
    if (!rgb) continue;
    doc.palette.push_back(toHex(*rgb));
    SeparationChannel c;
    c.id = "c" + std::to_string(doc.channels.size() + 1);
    const std::string base = colorName(*rgb);
    const int32_t k = ++seen[base];
    c.name = k == 1 ? base : base + " " + std::to_string(k);
    c.color = toHex(*rgb);
    c.sources = {static_cast<int32_t>(doc.palette.size() - 1)};
    c.halftone = {mode == SeparationMode::simulated, 45, channelAngle(static_cast<int32_t>(doc.channels.size())),
                  DotShape::circle};
    if (doc.channels.size() < kMaxChannels) doc.channels.push_back(c);
  }
  return doc;
}

SeparationDoc mergeChannels(const SeparationDoc& doc, const std::string& into, const std::string& from) {
  const int32_t a = channelIndex(doc, into), b = channelIndex(doc, from);
  if (a < 0 || b < 0 || a == b || doc.channels[a].locked || doc.channels[b].locked) return doc;
  SeparationDoc out = doc;
  auto& dst = out.channels[a].sources;
  dst.insert(dst.end(), doc.channels[b].sources.begin(), doc.channels[b].sources.end());
  for (auto& e : out.edits)
    if (e.to && *e.to == from) e.to = into;
  std::erase(out.white.exclude, from);
  out.channels.erase(out.channels.begin() + b);
  return out;
}

SeparationDoc splitChannel(const SeparationDoc& doc, const std::string& id) {
  const int32_t i = channelIndex(doc, id);
  if (i < 0 || doc.mode == SeparationMode::cmyk || doc.channels.size() >= kMaxChannels) return doc;
  SeparationDoc out = doc;
  const SeparationChannel& src = doc.channels[i];
  SeparationChannel c = src;
  int32_t number = static_cast<int32_t>(doc.channels.size()) + 1;
  while (channelIndex(doc, "c" + std::to_string(number)) >= 0) ++number;
  c.id = "c" + std::to_string(number);
  c.sources.clear();
  c.locked = false;
  c.visible = true;
  const std::string stem = stemOf(src.name);
  const auto parts = std::count_if(doc.channels.begin(), doc.channels.end(),
                                   [&](const SeparationChannel& ch) { return isPartName(ch.name, stem); });
  c.name = stem + " (parte" + (parts > 0 ? " " + std::to_string(parts + 1) : "") + ")";
  out.channels.insert(out.channels.begin() + i + 1, c);
  return out;
}

SeparationDoc recolorChannel(const SeparationDoc& doc, const std::string& id, const std::string& hex) {
  const int32_t i = channelIndex(doc, id);
  const bool valid = hex.size() == 7 && hex[0] == '#' && parseHexColor(hex);
  if (i < 0 || !valid) return doc;
  SeparationDoc out = doc;
  out.channels[i].color = toHex(*parseHexColor(hex));
  return out;
}

SeparationDoc lockChannel(const SeparationDoc& doc, const std::string& id, bool locked) {
  const int32_t i = channelIndex(doc, id);
  if (i < 0 || doc.channels[i].locked == locked) return doc;
  SeparationDoc out = doc;
  out.channels[i].locked = locked;
  return out;
}

SeparationDoc moveChannel(const SeparationDoc& doc, const std::string& id, int32_t delta) {
  const int32_t i = channelIndex(doc, id), j = i + (delta < 0 ? -1 : 1);
  if (i < 0 || j < 0 || j >= static_cast<int32_t>(doc.channels.size())) return doc;
  SeparationDoc out = doc;
  std::swap(out.channels[i], out.channels[j]);
  return out;
}

}  // namespace kp
