/*
 * Lays out and rasterises label text from the bundled glyph tables. nextCodePoint decodes UTF-8
 * one character at a time, and glyphFor finds its entry by binary search in kGlyphs, falling back
 * to '?'. forEachGlyph feeds both the width measurement and the drawing. drawLabelText gathers
 * every glyph's contours into one Path and fills it once. renderLabelLine draws black into a
 * scratch RGBA buffer and keeps only its alpha as coverage.
 */
#include "engine/draw/label_text.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/label_font_data.h"
#include "engine/draw/path.h"
#include "engine/draw/rasterizer.h"

namespace kp {
namespace {

// Decodes one UTF-8 character at `i` (advancing it); malformed bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  // A stray continuation byte (0x80–0xbf) gets −1 and reads as U+FFFD.
  int32_t extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
  if (extra < 0) return 0xfffd;
  // The lead byte keeps 5, 4 or 3 payload bits. For example, C3 A9 gives 0x03, then (0x03 << 6) |
  // 0x29 = U+00E9.
  char32_t c = b & (0x3f >> extra);
  for (; extra > 0; --extra) {
    // A bad or truncated sequence stops without consuming the offending byte, so it is read again
    // as the next character.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xc0) != 0x80) return 0xfffd;
    c = (c << 6) | (static_cast<uint8_t>(s[i++]) & 0x3f);
  }
  return c;
}

const label_font::GlyphEntry& glyphFor(char32_t c) {
  const auto* begin = std::begin(label_font::kGlyphs);
  const auto* end = std::end(label_font::kGlyphs);
  // lower_bound requires kGlyphs to be sorted by code.
  const auto* it = std::lower_bound(begin, end, c, [](const auto& g, char32_t v) { return g.code < v; });
  if (it != end && it->code == c) return *it;
  return glyphFor(U'?');
}

template <class F>
void forEachGlyph(std::string_view text, F&& f) {
  for (size_t i = 0; i < text.size();) f(glyphFor(nextCodePoint(text, i)));
}

}  // namespace

double labelTextWidth(std::string_view text, double pixelSize) {
  int64_t units = 0;
  forEachGlyph(text, [&](const label_font::GlyphEntry& g) { units += g.advance; });
  // Advances are summed in font units as an integer and scaled to pixels once.
  return units * pixelSize / label_font::kUnitsPerEm;
}

void drawLabelText(const Surface& target, std::string_view text, double x, double baselineY, double pixelSize,
                   Rgba8 color) {
  const double k = pixelSize / label_font::kUnitsPerEm;
  Path path;
  std::vector<PointD> points;
  double penX = x;
  forEachGlyph(text, [&](const label_font::GlyphEntry& g) {
    // A glyph's contours are consecutive from firstContour. Contour c's points run up to
    // kContourStart[c + 1].
    for (int32_t c = g.firstContour; c < g.firstContour + g.contourCount; ++c) {
      points.clear();
      for (int32_t p = label_font::kContourStart[c]; p < label_font::kContourStart[c + 1]; ++p)
        points.push_back({penX + label_font::kPoints[2 * p] * k, baselineY - label_font::kPoints[2 * p + 1] * k});
      path.addPolygon(points);
    }
    penX += g.advance * k;
  });
  // An empty or whitespace-only line draws nothing.
  if (!path.empty()) Rasterizer().fill(path, color, target);
}

CoverageBitmap renderLabelLine(std::string_view text, double pixelSize, int32_t height, double left) {
  CoverageBitmap bitmap;
  // The bitmap is the text advance plus `left` on both sides, and at least 1 × 1.
  bitmap.width = std::max(1, static_cast<int32_t>(std::ceil(labelTextWidth(text, pixelSize) + 2 * left)));
  bitmap.height = std::max(1, height);
  std::vector<uint8_t> rgba(static_cast<size_t>(bitmap.width) * bitmap.height * 4, 0);
  const Surface surface{rgba.data(), bitmap.width, bitmap.height, int64_t{bitmap.width} * 4, 0};
  const double capPx = pixelSize * label_font::kCapHeight / label_font::kUnitsPerEm;
  // The baseline at (height + capPx) / 2 centres the capitals: with height 20 and capPx 10, they
  // span rows 5 to 15.
  drawLabelText(surface, text, left, (bitmap.height + capPx) / 2, pixelSize, Rgba8{0, 0, 0, 255});
  bitmap.values.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
  // Black drawn onto zeroed pixels leaves the coverage in the alpha channel.
  for (size_t i = 0; i < bitmap.values.size(); ++i) bitmap.values[i] = rgba[4 * i + 3];
  return bitmap;
}

}  // namespace kp
