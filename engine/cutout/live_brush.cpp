/*
 * Keeps four w × h buffers: the picture's own alpha, the live alpha, `before` and per-pixel brush
 * coverage. `paint` stamps a stroke's dabs into coverage, then blends `before` toward clear or
 * toward own alpha into the live alpha within the touched rectangle, growing `stroke_`. `finish`
 * packs that rectangle, commits the live alpha into `before` and clears its coverage. `write` and
 * `reset` set the live alpha and `before` together.
 */
#include "engine/cutout/live_brush.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/cutout/brush_stroke.h"

namespace kp {
namespace {

// An empty rectangle is ignored, so the first touched area replaces the default `stroke_`; e.g.
// {2,3,4,4} with {5,1,2,2} gives {2,1,5,6}.
PixelRect unite(PixelRect a, PixelRect b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Does no bounds check; `rect` must lie inside the w-wide buffer.
std::vector<uint8_t> copyRect(std::span<const uint8_t> from, int32_t w, PixelRect rect) {
  std::vector<uint8_t> out(static_cast<size_t>(int64_t{rect.w} * rect.h));
  for (int32_t y = 0; y < rect.h; ++y) {
    const auto row = from.begin() + (int64_t{rect.y + y} * w + rect.x);
    std::copy(row, row + rect.w, out.begin() + int64_t{y} * rect.w);
  }
  return out;
}

LiveBrush::LiveBrush(std::vector<uint8_t> ownAlpha, int32_t w, int32_t h, NormRect frame)
    : w_(w), h_(h), frame_(frame), own_(std::move(ownAlpha)) {
  if (w < 1 || h < 1 || own_.size() != static_cast<size_t>(int64_t{w} * h)) throw UserError("Tamanho de imagem inválido.");
  live_ = own_;
  before_ = own_;
  coverage_.assign(own_.size(), 0);
}

void LiveBrush::reset(std::span<const uint8_t> alpha) {
  if (alpha.size() != live_.size()) throw UserError("Tamanho de imagem inválido.");
  std::copy(alpha.begin(), alpha.end(), live_.begin());
  std::copy(alpha.begin(), alpha.end(), before_.begin());
  std::fill(coverage_.begin(), coverage_.end(), 0);
  stroke_ = {};
}

PixelRect LiveBrush::paint(const BrushStroke& s, size_t from) {
  const PixelRect r = stampStroke(coverage_, w_, h_, frame_, s, from);
  if (r.w <= 0) return r;
  stroke_ = unite(stroke_, r);
  // Only `r` is recomputed, always starting from `before_`.
  applyCoverage(before_, live_, own_, coverage_, w_, r, s.mode, s.opacity);
  return r;
}

LiveBrush::Finished LiveBrush::finish() {
  Finished f{stroke_, {}, {}};
  stroke_ = {};
  // An untouched stroke hands back empty `before` and `after`.
  if (f.rect.w <= 0) return f;
  f.before = copyRect(before_, w_, f.rect);
  f.after = copyRect(live_, w_, f.rect);
  // Copying live into `before_` makes the next stroke start from this result.
  for (int32_t y = f.rect.y; y < f.rect.y + f.rect.h; ++y) {
    const int64_t at = int64_t{y} * w_ + f.rect.x;
    std::copy(live_.begin() + at, live_.begin() + at + f.rect.w, before_.begin() + at);
    std::fill(coverage_.begin() + at, coverage_.begin() + at + f.rect.w, 0);
  }
  return f;
}

void LiveBrush::write(PixelRect rect, std::span<const uint8_t> bytes) {
  // Coverage is left alone; the size check uses 64-bit products.
  if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || rect.x + rect.w > w_ || rect.y + rect.h > h_ ||
      bytes.size() != static_cast<size_t>(int64_t{rect.w} * rect.h))
    throw UserError("Área do pincel inválida.");
  for (int32_t y = 0; y < rect.h; ++y) {
    const auto row = bytes.begin() + int64_t{y} * rect.w;
    const int64_t at = int64_t{rect.y + y} * w_ + rect.x;
    std::copy(row, row + rect.w, live_.begin() + at);
    std::copy(row, row + rect.w, before_.begin() + at);
  }
}

}  // namespace kp
