/*
 * Builds and edits SeparationDoc values without changing the input. Each operation either returns
 * a changed copy or returns the input unchanged when an id is unknown or the edit is refused.
 * createSeparation assigns channel ids "c1", "c2"… and names from colorName. rebuildKeepingLocked
 * reuses it for the new channels placed after the locked ones. Channels refer to colours only
 * through indices into doc.palette, so rebuildKeepingLocked, the only operation here that rebuilds
 * the palette, rewrites every source index it keeps.
 */
#include "engine/separation/separation_ops.h"

#include <algorithm>
#include <map>

#include "engine/core/color.h"
#include "engine/separation/cie_lab.h"
#include "engine/separation/color_namer.h"

namespace kp {
namespace {

// Screen angles handed to new channels in order; the index wraps every 8, so channel 9 gets 52.5.
constexpr double kAngleCycle[] = {22.5, 52.5, 82.5, 7.5, 37.5, 67.5, 15, 45};

struct ProcessInk {
  InkRole role;
  const char* name;
  const char* color;
  double angle;
};
// The four process inks, given to c1..c4 in this order by createSeparation.
constexpr ProcessInk kProcessInks[] = {{InkRole::c, "Ciano", "#00a0e0", 15},
                                       {InkRole::m, "Magenta", "#e0007a", 75},
                                       {InkRole::y, "Amarelo", "#ffe600", 0},
                                       {InkRole::k, "Preto", "#1a1a1a", 45}};

// This is a prefix test, because rfind from position 0 can match only at the start. With stem
// "Vermelho", both "Vermelho (parte)" and "Vermelho (parte 2)" count, but "Vermelho 2" does not.
bool isPartName(const std::string& name, const std::string& stem) {
  return name.rfind(stem + " (parte", 0) == 0;
}

// The name without a trailing " (parte…)" marker.
std::string stemOf(const std::string& name) {
  // The marker is cut only when the name ends in ')'. "Vermelho (parte 2)" gives "Vermelho", while
  // "Vermelho (parte 2) x" stays whole.
  const size_t p = name.rfind(" (parte");
  return p != std::string::npos && !name.empty() && name.back() == ')' ? name.substr(0, p) : name;
}

}  // namespace

double channelAngle(int32_t index) { return kAngleCycle[index % 8]; }

SeparationDoc createSeparation(SeparationMode mode, const std::vector<std::string>& palette) {
  SeparationDoc doc;
  doc.mode = mode;
  // The cmyk branch ignores the palette argument and leaves doc.palette empty.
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
  // Counts each colour name seen so far. The first "Vermelho" keeps the plain name and the next
  // becomes "Vermelho 2".
  std::map<std::string, int32_t> seen;
  for (size_t i = 0; i < palette.size() && i < kMaxPalette; ++i) {
    const auto rgb = parseHexColor(palette[i]);
    // An invalid colour takes no palette slot and no id, so both stay dense.
    if (!rgb) continue;
    doc.palette.push_back(toHex(*rgb));
    SeparationChannel c;
    c.id = "c" + std::to_string(doc.channels.size() + 1);
    const std::string base = colorName(*rgb);
    const int32_t k = ++seen[base];
    c.name = k == 1 ? base : base + " " + std::to_string(k);
    c.color = toHex(*rgb);
    // The source is the palette slot just pushed for this colour.
    c.sources = {static_cast<int32_t>(doc.palette.size() - 1)};
    c.halftone = {mode == SeparationMode::simulated, 45, channelAngle(static_cast<int32_t>(doc.channels.size())),
                  DotShape::circle};
    // Past kMaxChannels, a valid colour still enters the palette but gets no channel.
    if (doc.channels.size() < kMaxChannels) doc.channels.push_back(c);
  }
  return doc;
}

RebuildResult rebuildKeepingLocked(const SeparationDoc* old, SeparationMode mode, const std::vector<std::string>& clusters,
                                   int32_t count) {
  std::vector<const SeparationChannel*> locked;
  // Locked channels carry over only between documents of the same non-cmyk mode, and only those
  // with at least one source.
  if (old && old->mode == mode && mode != SeparationMode::cmyk)
    for (const auto& c : old->channels)
      if (c.locked && !c.sources.empty()) locked.push_back(&c);
  if (locked.empty()) {
    // A negative count takes no clusters.
    std::vector<std::string> first(clusters.begin(), clusters.begin() + std::min<size_t>(clusters.size(), std::max(0, count)));
    return {createSeparation(mode, first), std::nullopt};
  }
  // An out-of-range source reads as black, so both the distance check and the palette copy still
  // get a colour.
  auto colourOf = [&](int32_t i) { return i >= 0 && i < int32_t(old->palette.size()) ? old->palette[i] : std::string("#000000"); };
  std::vector<std::string> fresh = clusters;
  // Each locked channel removes the one fresh cluster nearest by deltaE to its first source
  // colour, so that colour is not repeated. For example, a locked #00ff00 removes #10f010 from
  // {#10f010, #f01010, #101010, #ffffff}.
  for (const SeparationChannel* c : locked) {
    if (fresh.empty()) break;
    const Lab target = toLab(hexColorOrBlack(colourOf(c->sources[0])));
    size_t nearest = 0;
    for (size_t i = 1; i < fresh.size(); ++i)
      if (deltaE(toLab(hexColorOrBlack(fresh[i])), target) < deltaE(toLab(hexColorOrBlack(fresh[nearest])), target))
        nearest = i;
    fresh.erase(fresh.begin() + nearest);
  }
  const auto lockedCount = static_cast<int32_t>(locked.size());
  // Locked channels count toward count. With count 3 and one locked channel, two fresh colours
  // remain: #f01010 and #101010.
  fresh.resize(std::min<size_t>(fresh.size(), std::max(0, count - lockedCount)));
  SeparationDoc doc;
  doc.mode = mode;
  // White, cmyk and softness carry over. The old edits do not, so doc.edits starts empty.
  doc.white = old->white;
  doc.cmyk = old->cmyk;
  doc.softness = old->softness;
  // Locked channels come first, and their sources get consecutive new palette slots in order.
  for (const SeparationChannel* c : locked) {
    SeparationChannel kept = *c;
    kept.sources.clear();
    for (int32_t s : c->sources) {
      kept.sources.push_back(static_cast<int32_t>(doc.palette.size()));
      doc.palette.push_back(colourOf(s));
    }
    doc.channels.push_back(kept);
  }
  const SeparationDoc added = createSeparation(mode, fresh);
  // createSeparation numbers the new ids c1, c2…, and a clash with a kept id gets "n" appended
  // until it is free, so c2 becomes c2n. Sources shift by the kept palette size because
  // added.palette is appended after the locked colours.
  for (SeparationChannel c : added.channels) {
    while (channelIndex(doc, c.id) >= 0) c.id += "n";
    for (int32_t& s : c.sources) s += static_cast<int32_t>(doc.palette.size());
    doc.channels.push_back(c);
  }
  doc.palette.insert(doc.palette.end(), added.palette.begin(), added.palette.end());
  RebuildResult out{doc, std::nullopt};
  // All locked channels are still kept; the warning only reports that count could not be reached.
  if (count < lockedCount) {
    const std::string n = std::to_string(lockedCount);
    out.warning = n + " cor(es) travada(s): a quantidade não pode ficar abaixo de " + n + ". Destrave uma cor para reduzir mais.";
  }
  return out;
}

MergeImpact mergeImpact(const SeparationDoc& doc, const std::string& into, const std::string& from,
                        const std::vector<double>& shares) {
  // The target is into's channel colour, not its sources. A source with no share entry weighs 0,
  // and zero total share gives a mean of 0 instead of a division by zero.
  const int32_t a = channelIndex(doc, into), b = channelIndex(doc, from);
  MergeImpact out;
  if (a < 0 || b < 0) return out;
  const Lab target = toLab(hexColorOrBlack(doc.channels[a].color));
  double weighted = 0;
  for (int32_t s : doc.channels[b].sources) {
    if (s < 0 || s >= int32_t(doc.palette.size())) continue;
    const double share = s < int32_t(shares.size()) ? shares[s] : 0;
    weighted += share * deltaE(toLab(hexColorOrBlack(doc.palette[s])), target);
    out.share += share;
  }
  out.meanDeltaE = out.share > 0 ? weighted / out.share : 0;
  return out;
}

SeparationDoc mergeChannels(const SeparationDoc& doc, const std::string& into, const std::string& from) {
  const int32_t a = channelIndex(doc, into), b = channelIndex(doc, from);
  // from's colour and settings are dropped. into keeps its own settings and gains from's sources,
  // which may repeat indices. The palette is unchanged.
  if (a < 0 || b < 0 || a == b || doc.channels[a].locked || doc.channels[b].locked) return doc;
  SeparationDoc out = doc;
  auto& dst = out.channels[a].sources;
  dst.insert(dst.end(), doc.channels[b].sources.begin(), doc.channels[b].sources.end());
  for (auto& e : out.edits)
    if (e.to && *e.to == from) e.to = into;
  std::erase(out.white.exclude, from);
  // The erase comes last, so index a is used before the erase can shift it.
  out.channels.erase(out.channels.begin() + b);
  return out;
}

SeparationDoc splitChannel(const SeparationDoc& doc, const std::string& id) {
  const int32_t i = channelIndex(doc, id);
  if (i < 0 || doc.mode == SeparationMode::cmyk || doc.channels.size() >= kMaxChannels) return doc;
  SeparationDoc out = doc;
  const SeparationChannel& src = doc.channels[i];
  SeparationChannel c = src;
  // Starts at size+1 and steps past any id already taken: with c1..c3, the new id is c4.
  int32_t number = static_cast<int32_t>(doc.channels.size()) + 1;
  while (channelIndex(doc, "c" + std::to_string(number)) >= 0) ++number;
  c.id = "c" + std::to_string(number);
  c.sources.clear();
  c.locked = false;
  c.visible = true;
  const std::string stem = stemOf(src.name);
  // The number of existing parts sets the new name: none gives "Vermelho (parte)", and one gives
  // "Vermelho (parte 2)".
  const auto parts = std::count_if(doc.channels.begin(), doc.channels.end(),
                                   [&](const SeparationChannel& ch) { return isPartName(ch.name, stem); });
  c.name = stem + " (parte" + (parts > 0 ? " " + std::to_string(parts + 1) : "") + ")";
  // The new channel goes right after the source channel. It copies the source's settings but has
  // no sources, and it is unlocked and visible.
  out.channels.insert(out.channels.begin() + i + 1, c);
  return out;
}

SeparationDoc recolorChannel(const SeparationDoc& doc, const std::string& id, const std::string& hex) {
  const int32_t i = channelIndex(doc, id);
  // Uses the same strict form as the JSON reader, and the stored colour is re-encoded, so
  // "#ABCDEF" becomes "#abcdef".
  const bool valid = hex.size() == 7 && hex[0] == '#' && parseHexColor(hex);
  if (i < 0 || !valid) return doc;
  SeparationDoc out = doc;
  out.channels[i].color = toHex(*parseHexColor(hex));
  return out;
}

SeparationDoc lockChannel(const SeparationDoc& doc, const std::string& id, bool locked) {
  const int32_t i = channelIndex(doc, id);
  // No copy is made when the flag already has the requested value.
  if (i < 0 || doc.channels[i].locked == locked) return doc;
  SeparationDoc out = doc;
  out.channels[i].locked = locked;
  return out;
}

SeparationDoc moveChannel(const SeparationDoc& doc, const std::string& id, int32_t delta) {
  // Only the sign of delta is used, and 0 counts as +1. A move past either end returns the
  // document unchanged.
  const int32_t i = channelIndex(doc, id), j = i + (delta < 0 ? -1 : 1);
  if (i < 0 || j < 0 || j >= static_cast<int32_t>(doc.channels.size())) return doc;
  SeparationDoc out = doc;
  std::swap(out.channels[i], out.channels[j]);
  return out;
}

}  // namespace kp
