/*
 * Pixel preparation shared by the pipelines: colour bleeding into semi-transparent pixels, RGBA
 * resampling, and an edge-preserving smoothing. resampleRgba copies at equal size, area-averages
 * when neither side grows, and interpolates bilinearly otherwise. Both resamplers weight colour by
 * alpha, so the colour of transparent pixels does not leak into the result. smoothPreservingEdges
 * is a bilateral filter that uses uniformWindows to skip pixels whose whole window is one flat
 * opaque colour.
 */
#include "engine/vector/vectorise_prepare.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/det_math.h"

namespace kp {

// Pixels with alpha 240 or more are known. Each pass gives every unknown, not fully clear pixel
// the mean colour of its known 8-neighbours and leaves its alpha as it is. Fully clear pixels are
// never coloured and never become known, so colour does not spread through them.
void bleedColorsInPlace(Raster& image, int32_t passes) {
  const int32_t w = image.width, h = image.height;
  std::vector<uint8_t> known(static_cast<size_t>(checkedMul(w, h)));
  for (int64_t i = 0; i < static_cast<int64_t>(known.size()); ++i) known[static_cast<size_t>(i)] = image.pixels[static_cast<size_t>(4 * i + 3)] >= 240;
  std::vector<int64_t> changed;
  for (int32_t pass = 0; pass < passes; ++pass) {
    changed.clear();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int64_t i = int64_t{y} * w + x;
        uint8_t* p = image.pixel(x, y);
        if (known[static_cast<size_t>(i)] || p[3] == 0) continue;
        int64_t sum[3] = {0, 0, 0}, n = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (!known[static_cast<size_t>(int64_t{ny} * w + nx)]) continue;
            const uint8_t* q = image.pixel(nx, ny);
            for (int c = 0; c < 3; ++c) sum[c] += q[c];
            ++n;
          }
        if (n == 0) continue;
        // Rounds half up: a sum of 3 over 2 neighbours gives (6 + 2) / 4 = 2.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((2 * sum[c] + n) / (2 * n));
        changed.push_back(i);
      }
    // Pixels coloured in this pass are read as known only from the next pass on.
    for (int64_t i : changed) known[static_cast<size_t>(i)] = 1;
    // A pass that colours nothing ends the loop early, since later passes would find the same.
    if (changed.empty()) break;
  }
}

namespace {

// Rounds half up and clamps to 0..255.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// Area averaging: each source pixel weighs by its overlap with the destination pixel.
Raster areaResample(RasterView src, int32_t width, int32_t height) {
  Raster out(width, height);
  const double sx = static_cast<double>(src.width) / width, sy = static_cast<double>(src.height) / height;
  for (int32_t y = 0; y < height; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int32_t x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double color[3] = {0, 0, 0}, alpha = 0, area = 0;
      // Source rows run from floor(y0) up to y1; ay is the part of each row inside the destination
      // pixel, so partial edge rows weigh less.
      for (int32_t v = static_cast<int32_t>(y0); v < std::min<double>(y1, src.height); ++v) {
        const double ay = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        if (ay <= 0) continue;
        for (int32_t u = static_cast<int32_t>(x0); u < std::min<double>(x1, src.width); ++u) {
          const double a = (std::min<double>(u + 1, x1) - std::max<double>(u, x0)) * ay;
          if (a <= 0) continue;
          const uint8_t* p = src.pixel(u, v);
          const double wa = p[3] * a;
          for (int c = 0; c < 3; ++c) color[c] += p[c] * wa;
          alpha += wa;
          area += a;
        }
      }
      uint8_t* q = out.pixel(x, y);
      // Colour is the alpha-weighted mean and alpha is the mean alpha over the covered area.
      // Halving an opaque red pixel beside a clear one gives alpha round(127.5) = 128 and colour
      // red. A fully clear result gets colour 0.
      for (int c = 0; c < 3; ++c) q[c] = alpha > 0 ? toByte(color[c] / alpha) : 0;
      q[3] = toByte(area > 0 ? alpha / area : 0);
    }
  }
  return out;
}

Raster bilinearResample(RasterView src, int32_t width, int32_t height) {
  Raster out(width, height);
  const double sx = static_cast<double>(src.width) / width, sy = static_cast<double>(src.height) / height;
  for (int32_t y = 0; y < height; ++y) {
    // Pixel centres are mapped onto the source and clamped to its edges: at 2× enlargement, x = 0
    // gives 0.25 − 0.5, clamped to 0.
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height - 1.0);
    const int32_t y0 = static_cast<int32_t>(fy), y1 = std::min(y0 + 1, src.height - 1);
    const double ty = fy - y0;
    for (int32_t x = 0; x < width; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width - 1.0);
      const int32_t x0 = static_cast<int32_t>(fx), x1 = std::min(x0 + 1, src.width - 1);
      const double tx = fx - x0;
      const uint8_t* taps[4] = {src.pixel(x0, y0), src.pixel(x1, y0), src.pixel(x0, y1), src.pixel(x1, y1)};
      const double weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      double color[3] = {0, 0, 0}, alpha = 0;
      for (int k = 0; k < 4; ++k) {
        const double wa = taps[k][3] * weights[k];
        for (int c = 0; c < 3; ++c) color[c] += taps[k][c] * wa;
        alpha += wa;
      }
      uint8_t* q = out.pixel(x, y);
      for (int c = 0; c < 3; ++c) q[c] = alpha > 0 ? toByte(color[c] / alpha) : 0;
      // The four weights sum to 1, so alpha is the interpolated alpha.
      q[3] = toByte(alpha);
    }
  }
  return out;
}

// Marks the pixels whose whole window of side 2 * radius + 1 lies in the image and holds one opaque
// colour: their weighted mean is their own colour, so the smoothing leaves them as they are. Runs of
// equal opaque pixels along the rows, then runs of such row windows down the columns.
std::vector<uint8_t> uniformWindows(const Raster& image, int32_t radius) {
  const int32_t w = image.width, h = image.height, side = 2 * radius + 1;
  const size_t n = static_cast<size_t>(int64_t{w} * h);
  std::vector<uint8_t> rowUniform(n, 0), uniform(n, 0);
  auto same = [](const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
  for (int32_t y = 0; y < h; ++y) {
    int32_t run = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = image.pixel(x, y);
      // The run resets on alpha below 128 and grows while RGB matches the left neighbour; alpha
      // beyond 128 is not compared.
      run = p[3] < 128 ? 0 : run > 0 && same(p, p - 4) ? run + 1 : 1;
      // Once a run reaches side pixels, the pixel radius to the left is the centre of a full
      // uniform row window: with radius 2, reaching a run of 5 at x = 4 marks x = 2.
      if (run >= side) rowUniform[static_cast<size_t>(int64_t{y} * w + x - radius)] = 1;
    }
  }
  // Columns within radius of the left or right edge have no full window and stay unmarked.
  for (int32_t x = radius; x < w - radius; ++x) {
    int32_t run = 0;
    for (int32_t y = 0; y < h; ++y) {
      const bool row = rowUniform[static_cast<size_t>(int64_t{y} * w + x)] != 0;
      run = !row ? 0 : run > 0 && same(image.pixel(x, y), image.pixel(x, y - 1)) ? run + 1 : 1;
      // A column run needs side consecutive row-uniform pixels of the same RGB; the pixel radius
      // rows up is then marked.
      if (run >= side) uniform[static_cast<size_t>(int64_t{y - radius} * w + x)] = 1;
    }
  }
  return uniform;
}

}  // namespace

Raster resampleRgba(RasterView src, int32_t width, int32_t height) {
  if (width == src.width && height == src.height) {
    Raster copy(width, height);
    for (int32_t y = 0; y < height; ++y) std::copy_n(src.row(y), int64_t{width} * 4, copy.row(y));
    return copy;
  }
  // If either side grows, the bilinear path runs, even when the other side shrinks.
  if (width <= src.width && height <= src.height) return areaResample(src, width, height);
  return bilinearResample(src, width, height);
}

Raster smoothPreservingEdges(const Raster& image, int32_t radius, double rangeSigma) {
  const int32_t w = image.width, h = image.height, side = 2 * radius + 1;
  // Spatial sigma is radius / 1.5, at least 1: radius 3 gives 2.
  const double spatialSigma = std::max(1.0, radius / 1.5);
  std::vector<double> spatial(static_cast<size_t>(side * side));
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx)
      spatial[static_cast<size_t>((dy + radius) * side + dx + radius)] = det::exp(-(dx * dx + dy * dy) / (2 * spatialSigma * spatialSigma));
  double range[1024];
  // The range weight is indexed by squared RGB distance over 8, capped at 1023, so it approximates
  // a Gaussian of the colour distance with sigma rangeSigma in steps of 8.
  for (int32_t q = 0; q < 1024; ++q) range[q] = det::exp(-8.0 * q / (2 * rangeSigma * rangeSigma));
  const std::vector<uint8_t> uniform = uniformWindows(image, radius);
  Raster out = image;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* c = image.pixel(x, y);
      // Clear centres and flat windows keep their colour, since out starts as a copy.
      if (c[3] < 128 || uniform[static_cast<size_t>(int64_t{y} * w + x)]) continue;
      double sum[3] = {0, 0, 0}, total = 0;
      auto add = [&](const uint8_t* p, double spatialWeight) {
        // Neighbours with alpha below 128 take no part in the mean.
        if (p[3] < 128) return;
        const int32_t dr = p[0] - c[0], dg = p[1] - c[1], db = p[2] - c[2];
        const double wgt = spatialWeight * range[std::min(1023, (dr * dr + dg * dg + db * db) / 8)];
        for (int k = 0; k < 3; ++k) sum[k] += p[k] * wgt;
        total += wgt;
      };
      // Interior pixels walk each window row by pointer with the spatial weights in order; pixels
      // near the edge use only the part of the window inside the image.
      if (x >= radius && x < w - radius && y >= radius && y < h - radius) {
        const double* sw = spatial.data();
        for (int32_t dy = -radius; dy <= radius; ++dy) {
          const uint8_t* p = image.pixel(x - radius, y + dy);
          for (int32_t k = 0; k < side; ++k, p += 4) add(p, *sw++);
        }
      } else {
        for (int32_t dy = std::max(-radius, -y); dy <= std::min(radius, h - 1 - y); ++dy)
          for (int32_t dx = std::max(-radius, -x); dx <= std::min(radius, w - 1 - x); ++dx)
            add(image.pixel(x + dx, y + dy), spatial[static_cast<size_t>((dy + radius) * side + dx + radius)]);
      }
      uint8_t* o = out.pixel(x, y);
      // The opaque centre pixel always contributes, so total is positive; only RGB is rewritten,
      // and alpha stays as it was.
      for (int k = 0; k < 3; ++k) o[k] = toByte(sum[k] / total);
    }
  return out;
}

}  // namespace kp
