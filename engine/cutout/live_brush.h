// The alpha the removal tool shows while the erase and restore brushes paint: strokes are written
// straight into it, dab for dab as the renderer would (brush_stroke.h), without a render of the
// recipe. `before` always holds the alpha at the start of the next stroke, so going over the same
// place within one stroke does not accumulate; a finished stroke hands back its rectangle before and
// after, which undo and redo write back without rendering.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/edge_colour.h"

namespace kp {

class LiveBrush {
 public:
  // `ownAlpha` (w × h): what restoring brings back. Live alpha and `before` start as `ownAlpha`.
  LiveBrush(std::vector<uint8_t> ownAlpha, int32_t w, int32_t h, NormRect frame = {});

  // A freshly rendered final alpha (w × h): the live alpha and `before` become it.
  void reset(std::span<const uint8_t> alpha);
  // Paints the dabs of `s` from point `from` on; answers the rectangle they touched (w = 0: none).
  PixelRect paint(const BrushStroke& s, size_t from);

  struct Finished {
    PixelRect rect;  // everything the stroke touched (w = 0: nothing)
    std::vector<uint8_t> before, after;  // the live alpha in `rect`, rows packed
  };
  // Ends the stroke in progress: its coverage is cleared and `before` takes its result.
  Finished finish();
  // Writes `bytes` (rect.w × rect.h) into the live alpha and `before` (undo and redo of a stroke).
  void write(PixelRect rect, std::span<const uint8_t> bytes);

  [[nodiscard]] std::span<const uint8_t> alpha() const { return live_; }
  [[nodiscard]] int32_t width() const { return w_; }
  [[nodiscard]] int32_t height() const { return h_; }

 private:
  int32_t w_, h_;
  NormRect frame_;
  std::vector<uint8_t> own_, live_, before_, coverage_;
  PixelRect stroke_;  // what the stroke in progress touched so far
};

// The rows of `rect` of a w-wide buffer, packed.
[[nodiscard]] std::vector<uint8_t> copyRect(std::span<const uint8_t> from, int32_t w, PixelRect rect);

}  // namespace kp
