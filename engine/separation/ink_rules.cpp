/*
 * Builds the per-document lookup tables that map a pixel's 6-bit colour key to ink. buildInkRules
 * fills either the spot table (nearest palette colour, then the channel that claims it) or one
 * simulated table per channel, and for cmyk keeps only the roles and settings, since processInks
 * computes that method per pixel. processInkOf reads these tables and scales the result by the
 * pixel's alpha.
 */
#include "engine/separation/ink_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/separation/cie_lab.h"

namespace kp {
namespace {

std::vector<Lab> labsOf(const std::vector<std::string>& hexes) {
  std::vector<Lab> out;
  for (const auto& h : hexes) out.push_back(toLab(hexColorOrBlack(h)));
  return out;
}

Lab keyLab(const std::array<float, 3>& l) { return {l[0], l[1], l[2]}; }

std::vector<uint8_t> simulatedTable(const SeparationDoc& doc, int32_t ch, const std::vector<Lab>& inks) {
  const auto labs = labOfKey6();
  // σ is at least 1 to avoid dividing by zero, and γ is at least 0.2, which caps the exponent at
  // 5.
  const double sigma = std::max(1.0, doc.softness);
  const SeparationChannel& c = doc.channels[ch];
  const double exponent = 1 / std::max(0.2, c.gamma);
  std::vector<uint8_t> table(kKey6Count);
  std::vector<double> w(inks.size());
  for (int32_t key = 0; key < kKey6Count; ++key) {
    const Lab p = keyLab(labs[key]);
    double sum = 0;
    for (size_t i = 0; i < inks.size(); ++i) {
      const double t = deltaE(p, inks[i]) / sigma;
      w[i] = det::exp(-t * t);
      sum += w[i];
    }
    // If every weight is zero the share becomes 0 instead of dividing by zero.
    if (sum == 0) sum = 1;
    // For example, a key that matches this channel's ink exactly while lying far from all other
    // inks gets a share close to 1; with density 1 that gives 255.
    const double share = w[ch] / sum;
    const double shaped = exponent == 1 ? share : det::pow(share, exponent);
    const double value = std::min(1.0, shaped * c.density);
    table[key] = static_cast<uint8_t>(std::floor(std::clamp(value, 0.0, 1.0) * 255 + 0.5));
  }
  return table;
}

}  // namespace

std::vector<uint8_t> nearestPaletteTable(const std::vector<std::string>& palette) {
  std::vector<uint8_t> table(kKey6Count, kNoChannel);
  if (palette.empty()) return table;
  const std::vector<Lab> inks = labsOf(palette);
  const auto labs = labOfKey6();
  for (int32_t key = 0; key < kKey6Count; ++key) {
    const Lab p = keyLab(labs[key]);
    // Squared ΔE picks the same nearest ink as ΔE itself. The comparison is strict, so the first
    // palette colour wins a tie.
    double best = deltaE2(p, inks[0]);
    uint8_t bi = 0;
    for (size_t i = 1; i < inks.size(); ++i) {
      const double d = deltaE2(p, inks[i]);
      if (d < best) best = d, bi = static_cast<uint8_t>(i);
    }
    table[key] = bi;
  }
  return table;
}

InkRules buildInkRules(const SeparationDoc& doc) {
  InkRules rules;
  rules.mode = doc.mode;
  rules.channelCount = static_cast<int32_t>(doc.channels.size());
  rules.cmyk = doc.cmyk;
  for (const auto& c : doc.channels) rules.roles.push_back(c.role);
  if (doc.mode == SeparationMode::spot) {
    // Palette index → channel; the first channel naming an index prints it.
    std::vector<uint8_t> channelOf(doc.palette.size(), kNoChannel);
    // Sources outside the palette are skipped, and an index already claimed by an earlier channel
    // stays with that channel.
    for (size_t ch = 0; ch < doc.channels.size(); ++ch)
      for (int32_t s : doc.channels[ch].sources)
        if (s >= 0 && s < static_cast<int32_t>(channelOf.size()) && channelOf[s] == kNoChannel)
          channelOf[s] = static_cast<uint8_t>(ch);
    rules.spotLabel = nearestPaletteTable(doc.palette);
    // Palette indices that no channel claims become kNoChannel, so those pixels print on no film.
    for (auto& v : rules.spotLabel)
      if (v != kNoChannel) v = channelOf[v];
  } else if (doc.mode == SeparationMode::simulated) {
    std::vector<Lab> inks;
    for (const auto& c : doc.channels) inks.push_back(toLab(hexColorOrBlack(c.color)));
    for (int32_t ch = 0; ch < rules.channelCount; ++ch) rules.simulated.push_back(simulatedTable(doc, ch, inks));
  }
  return rules;
}

ProcessInks processInks(uint8_t r, uint8_t g, uint8_t b, const CmykSettings& s) {
  const double c = 1 - r / 255.0, m = 1 - g / 255.0, y = 1 - b / 255.0;
  const double k = std::min({c, m, y}) * s.gcr;
  const double f = 1 - k;
  ProcessInks out{0, 0, 0, k};
  // For pure black with gcr 1, k = 1 and f = 0, so C, M and Y stay 0; with gcr 0.5, k = 0.5 and
  // each of C, M and Y becomes (1 − 0.5) / 0.5 = 1.
  if (f > 1e-6) out.c = (c - k) / f, out.m = (m - k) / f, out.y = (y - k) / f;
  const double cmy = out.c + out.m + out.y;
  // Continuing that example with inkLimit 3, the total 3.5 is over the limit, so C, M and Y are
  // scaled by (3 − 0.5) / 3 ≈ 0.833, bringing the total back to 3; K is never reduced.
  if (cmy + k > s.inkLimit && cmy > 0) {
    const double scale = std::max(0.0, s.inkLimit - k) / cmy;
    out.c *= scale, out.m *= scale, out.y *= scale;
  }
  return out;
}

uint8_t processInkOf(const InkRules& rules, int32_t ch, const uint8_t* rgba) {
  const uint8_t a = rgba[3];
  if (a == 0) return 0;
  if (rules.mode == SeparationMode::simulated) {
    const int32_t t = rules.simulated[ch][key6(rgba[0], rgba[1], rgba[2])];
    // Alpha scales the table value with rounding; for example t = 255 and a = 128 gives (32640 +
    // 127) / 255 = 128.
    return static_cast<uint8_t>((t * a + 127) / 255);
  }
  const ProcessInks p = processInks(rgba[0], rgba[1], rgba[2], rules.cmyk);
  double v = 0;
  switch (rules.roles[ch]) {
    case InkRole::c: v = p.c; break;
    case InkRole::m: v = p.m; break;
    case InkRole::y: v = p.y; break;
    case InkRole::k: v = p.k; break;
    case InkRole::none: return 0;
  }
  return static_cast<uint8_t>(std::floor(std::clamp(v, 0.0, 1.0) * a + 0.5));
}

}  // namespace kp
