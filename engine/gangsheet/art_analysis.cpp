/*
 * Scans an RGBA image once. It collects the bounding box of pixels with nonzero alpha and their
 * share of that box, notes whether any alpha is below 255, and builds an occupancy mask with at
 * most kMaskLongSide cells on its long side. A sampled border check then decides whether an opaque
 * raster has a solid background.
 */
#include "engine/gangsheet/art_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kp {
namespace {

bool nearCorner(const uint8_t* p, const uint8_t* corner) {
  return std::abs(p[0] - corner[0]) <= 12 && std::abs(p[1] - corner[1]) <= 12 && std::abs(p[2] - corner[2]) <= 12;
}

// At least 97 % of the border samples within 12 of the top-left pixel in R, G and B.
bool uniformBorder(RasterView im) {
  if (im.width < 3 || im.height < 3) return false;
  const uint8_t* corner = im.pixel(0, 0);
  int64_t samples = 0, near = 0;
  // Steps so each side gives about 64 samples; a 640-pixel width steps by 10, sampling the top and
  // bottom rows 64 times each.
  const int32_t sx = std::max(1, im.width / 64), sy = std::max(1, im.height / 64);
  for (int32_t x = 0; x < im.width; x += sx)
    for (int32_t y : {0, im.height - 1}) ++samples, near += nearCorner(im.pixel(x, y), corner);
  for (int32_t y = 0; y < im.height; y += sy)
    for (int32_t x : {0, im.width - 1}) ++samples, near += nearCorner(im.pixel(x, y), corner);
  return near >= 0.97 * samples;
}

}  // namespace

void analyseArtPixels(RasterView im, GangArt& art) {
  art.pxW = im.width, art.pxH = im.height;
  // Only ever shrinks: a 2048 × 1024 image gives scale 0.25 and a 512 × 256 mask, while smaller
  // images keep one cell per pixel.
  const double scale = std::min(1.0, double(kMaskLongSide) / std::max(im.width, im.height));
  ArtMask mask;
  mask.width = std::max(1, static_cast<int32_t>(std::ceil(im.width * scale - 1e-9)));
  mask.height = std::max(1, static_cast<int32_t>(std::ceil(im.height * scale - 1e-9)));
  mask.cells.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  // Cells touched by pixel i along an axis of n pixels and m cells: [floor(i m / n), ceil((i + 1) m / n) - 1].
  const auto firstCell = [](int64_t i, int64_t m, int64_t n) { return static_cast<int32_t>(i * m / n); };
  // Pixel i spans [i m / n, (i + 1) m / n) in cell units; with n 1000 and m 512, pixel 1 spans
  // 0.512 to 1.024, so it marks cells 0 and 1.
  const auto lastCell = [](int64_t i, int64_t m, int64_t n) { return static_cast<int32_t>(((i + 1) * m + n - 1) / n - 1); };
  std::vector<int32_t> c0(im.width), c1(im.width);
  for (int32_t x = 0; x < im.width; ++x) c0[x] = firstCell(x, mask.width, im.width), c1[x] = lastCell(x, mask.width, im.width);
  int64_t visible = 0;
  bool translucent = false;
  int32_t minX = im.width, minY = im.height, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < im.height; ++y) {
    const uint8_t* row = im.row(y);
    const int32_t r0 = firstCell(y, mask.height, im.height), r1 = lastCell(y, mask.height, im.height);
    for (int32_t x = 0; x < im.width; ++x) {
      const uint8_t a = row[4 * x + 3];
      // Any alpha below 255, even a fully transparent pixel, makes the art translucent; pixels
      // with alpha 0 then skip the box and the mask.
      if (a < 255) translucent = true;
      if (a < 1) continue;
      ++visible;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      for (int32_t r = r0; r <= r1; ++r)
        std::fill(mask.cells.begin() + static_cast<size_t>(r) * mask.width + c0[x],
                  mask.cells.begin() + static_cast<size_t>(r) * mask.width + c1[x] + 1, 1);
    }
  }
  const bool svg = art.kind == ArtKind::svg;
  art.hasAlpha = svg || translucent;
  art.solidBg = !svg && !translucent && uniformBorder(im);
  if (maxX < 0) {
    art.alphaBox.reset(), art.coverage = 0;
  } else {
    art.alphaBox = PixelRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
    art.coverage = double(visible) / (double(art.alphaBox->w) * art.alphaBox->h);
  }
  const bool any = std::find(mask.cells.begin(), mask.cells.end(), 1) != mask.cells.end();
  const bool all = std::find(mask.cells.begin(), mask.cells.end(), 0) == mask.cells.end();
  // The mask is kept only for arts with alpha whose mask is partly filled; an empty or full mask
  // is dropped.
  if ((art.hasAlpha) && any && !all) art.mask = std::move(mask);
  else art.mask.reset();
}

}  // namespace kp
