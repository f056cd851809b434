/*
 * Turns film settings into pixel geometry and draws what every film shares: the registration-mark
 * runs, the label bitmap and its text, and the slugs behind film file names. Each result depends
 * only on the settings or text passed in, with no shared state, so films built from the same
 * settings get identical sizes, marks and labels.
 */
#include "engine/separation/film_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/number_text.h"
#include "engine/draw/label_text.h"

namespace kp {
namespace {

// Halves round up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t roundPx(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// Latin-1 letters with accents (U+00C0..U+00FF) to the letter their canonical decomposition starts
// with; "-" for the ones with no decomposition (Æ, Ø, ß, ×…), which are not letters of a slug.
char baseLetter(char32_t c) {
  static const char* const kLatin1 = "AAAAAA-CEEEEIIII-NOOOOO--UUUUY--aaaaaa-ceeeeiiii-nooooo--uuuuy-y";
  return c >= 0xC0 && c <= 0xFF ? kLatin1[c - 0xC0] : '-';
}

bool isCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

}  // namespace

FilmGeometry filmGeometry(const FilmSettings& s) {
  FilmGeometry g;
  // At 600 DPI a = 23.622 px/mm; a 300 mm width gives artW = 7087 and a 15 mm margin 354, so filmW
  // = 7087 + 2 × 354 = 7795. The max(1, …) keeps the art at least one pixel even for a zero size.
  g.pxPerMm = s.dpi / 25.4;
  g.margin = roundPx(s.marginMm * g.pxPerMm);
  g.artW = std::max(1, roundPx(s.artWidthMm * g.pxPerMm));
  g.artH = std::max(1, roundPx(s.artHeightMm * g.pxPerMm));
  g.filmW = g.artW + 2 * g.margin;
  g.filmH = g.artH + 2 * g.margin;
  return g;
}

double artHeightForAspect(double artWidthMm, int32_t imageW, int32_t imageH) {
  if (imageW <= 0) return 0;
  // 80 mm over a 240 × 160 image: 53.333 mm, ×10, rounded, ÷10 gives 53.3.
  return std::floor(artWidthMm * imageH / imageW * 10 + 0.5) / 10;
}

MarkSpans registrationMarks(const FilmGeometry& g) {
  MarkSpans out;
  out.rows.resize(g.filmH);
  const double a = g.pxPerMm;
  // Circle radius 3 mm, arm half-length 5 mm and stroke 0.25 mm, with pixel floors for low DPI; at
  // 600 DPI they are 71, 118 and 6 px.
  const int32_t r = std::max(2, roundPx(3 * a)), arm = std::max(3, roundPx(5 * a)), s = std::max(1, roundPx(0.25 * a));
  const int32_t m = roundPx(g.margin / 2.0);
  const int32_t cx = roundPx(g.filmW / 2.0), cy = roundPx(g.filmH / 2.0);
  // Top, bottom, left and right marks, each halfway into the margin and centred on the film's
  // other axis.
  const std::pair<int32_t, int32_t> centres[] = {{cx, m}, {cx, g.filmH - 1 - m}, {m, cy}, {g.filmW - 1 - m, cy}};
  const double half = s / 2.0;
  const int32_t reach = std::max(arm, r + s);
  for (const auto& [mx, my] : centres)
    for (int32_t dy = -reach; dy <= reach; ++dy) {
      const int32_t y = my + dy;
      if (y < 0 || y >= g.filmH) continue;
      int32_t runStart = 0;
      bool open = false;
      // dx runs one past reach so that a run still open at the right edge closes on that extra,
      // empty step.
      for (int32_t dx = -reach; dx <= reach + 1; ++dx) {
        bool ink = false;
        if (dx <= reach) {
          const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
          ink = (std::abs(dy) <= half && std::abs(dx) <= arm) || (std::abs(dx) <= half && std::abs(dy) <= arm) ||
                std::abs(len - r) <= half;
        }
        if (ink && !open) runStart = dx, open = true;
        if (!ink && open) {
          const int32_t x0 = std::max(0, mx + runStart), x1 = std::min(g.filmW - 1, mx + dx - 1);
          if (x0 <= x1) out.rows[y].push_back({x0, x1});
          open = false;
        }
      }
    }
  return out;
}

std::string filmLabelText(std::string_view artName, int32_t order, int32_t channelCount, std::string_view channelName,
                          FilmPolarity polarity, double dpi) {
  return std::string(artName) + " · " + std::to_string(order) + "/" + std::to_string(channelCount) + " " +
         std::string(channelName) + " · " + (polarity == FilmPolarity::positive ? "positivo" : "negativo") + " · " +
         formatPlainNumber(dpi) + " DPI";
}

FilmLabel filmLabel(const FilmGeometry& g, std::string_view text) {
  FilmLabel label;
  // Text height is 35 % of the margin capped at 4 mm: 94 px at 600 DPI with a 15 mm margin.
  const int32_t height = roundPx(std::min(g.margin * 0.35, 4 * g.pxPerMm));
  if (height < 8) return label;
  const CoverageBitmap bitmap = renderLabelLine(text, roundPx(0.8 * height), height, 1);
  label.width = bitmap.width, label.height = bitmap.height;
  label.x = g.margin;
  label.y = g.filmH - roundPx(g.margin / 2.0) - height / 2;
  label.ink.resize(bitmap.values.size());
  for (size_t i = 0; i < bitmap.values.size(); ++i) label.ink[i] = bitmap.values[i] >= 128;
  return label;
}

std::string filmSlug(std::string_view text) {
  std::string out;
  bool dash = false;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    char32_t c = b;
    size_t len = 1;
    // Two-byte UTF-8 sequences are decoded so accented letters and combining marks are recognised;
    // longer sequences become U+FFFD and act as separators.
    if (b >= 0xC0 && b < 0xE0 && i + 1 < text.size()) c = (b & 0x1F) << 6 | (text[i + 1] & 0x3F), len = 2;
    else if (b >= 0xE0 && b < 0xF0) c = 0xFFFD, len = 3;
    else if (b >= 0xF0) c = 0xFFFD, len = 4;
    i += len;
    if (isCombiningMark(c)) continue;
    char ch = c < 0x80 ? static_cast<char>(c) : baseLetter(c);
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
      // A dash is written only between two kept characters, so leading and trailing separators
      // vanish: "  Azul Royal!" gives "azul-royal".
      if (dash && !out.empty()) out.push_back('-');
      dash = false;
      out.push_back(ch);
    } else {
      dash = true;
    }
  }
  return out.empty() ? "canal" : out;
}

std::string filmFileName(int32_t channelIndex, std::string_view channelName) {
  char number[16];
  // Index 0 gives "01", after the base's "00": channel 0 named "Vermelho" is "01-vermelho.png".
  std::snprintf(number, sizeof number, "%02d", channelIndex + 1);
  return std::string(number) + "-" + filmSlug(channelName) + ".png";
}

}  // namespace kp
