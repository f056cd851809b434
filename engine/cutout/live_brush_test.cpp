#include "engine/cutout/live_brush.h"

#include <gtest/gtest.h>

#include "engine/cutout/brush_stroke.h"

namespace kp {
namespace {

constexpr int32_t kW = 160, kH = 120;

// A picture whose own alpha is a soft ramp, and a rendered alpha with a hole cut into it.
std::vector<uint8_t> ownAlpha() {
  std::vector<uint8_t> a(kW * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) a[y * kW + x] = static_cast<uint8_t>(155 + (x * 100) / kW);
  return a;
}

std::vector<uint8_t> renderedAlpha() {
  auto a = ownAlpha();
  for (int32_t y = 30; y < 80; ++y)
    for (int32_t x = 40; x < 120; ++x) a[y * kW + x] = static_cast<uint8_t>((x * 7 + y * 3) % 90);
  return a;
}

BrushStroke stroke(StrokeMode mode, double opacity, std::vector<double> pts) {
  return {mode, 0.08, 0.6, opacity, std::move(pts)};
}

struct Case {
  const char* name;
  BrushStroke first, second;
};

// Strokes painted point by point equal the renderer's strokes, and a finished stroke's before and
// after bring the alpha back exactly.
TEST(LiveBrush, PaintedPieceByPieceEqualsTheRenderersStrokes) {
  const Case cases[] = {
      {"erase then restore", stroke(StrokeMode::erase, 1, {0.1, 0.1, 0.3, 0.2, 0.5, 0.5, 0.3, 0.21, 0.1, 0.1}),
       stroke(StrokeMode::restore, 0.7, {0.2, 0.2, 0.6, 0.4, 0.9, 0.9})},
      {"half opacity over itself", stroke(StrokeMode::erase, 0.5, {0.2, 0.5, 0.8, 0.5, 0.2, 0.5, 0.8, 0.52}),
       stroke(StrokeMode::erase, 0.5, {0.5, 0.1, 0.5, 0.9})},
      {"one point at the edge", stroke(StrokeMode::erase, 1, {1, 1}), stroke(StrokeMode::restore, 1, {0, 0.5, 1, 0.5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveBrush live(ownAlpha(), kW, kH);
    live.reset(renderedAlpha());
    std::vector<LiveBrush::Finished> done;
    for (const BrushStroke* s : {&c.first, &c.second}) {
      BrushStroke growing = *s;
      growing.pts.clear();
      for (size_t i = 0; 2 * i < s->pts.size(); ++i) {
        growing.pts.push_back(s->pts[2 * i]);
        growing.pts.push_back(s->pts[2 * i + 1]);
        live.paint(growing, i);
      }
      done.push_back(live.finish());
    }
    auto expected = renderedAlpha();
    applyStrokesInPlace(expected, ownAlpha(), kW, kH, {}, {c.first, c.second});
    ASSERT_EQ(std::vector<uint8_t>(live.alpha().begin(), live.alpha().end()), expected);
    ASSERT_GT(done[1].rect.w, 0);

    // undo both strokes, newest first, then redo the first one
    live.write(done[1].rect, done[1].before);
    live.write(done[0].rect, done[0].before);
    EXPECT_EQ(std::vector<uint8_t>(live.alpha().begin(), live.alpha().end()), renderedAlpha());
    live.write(done[0].rect, done[0].after);
    auto firstOnly = renderedAlpha();
    applyStrokesInPlace(firstOnly, ownAlpha(), kW, kH, {}, {c.first});
    EXPECT_EQ(std::vector<uint8_t>(live.alpha().begin(), live.alpha().end()), firstOnly);

    // a stroke after the undo starts from the alpha shown, not from the one before the undo
    live.paint(c.second, 0);
    live.finish();
    EXPECT_EQ(std::vector<uint8_t>(live.alpha().begin(), live.alpha().end()), expected);
  }
}

TEST(LiveBrush, RefusesARectangleOutsideThePicture) {
  LiveBrush live(ownAlpha(), kW, kH);
  const std::vector<uint8_t> bytes(4, 0);
  EXPECT_THROW(live.write({kW - 1, 0, 2, 2}, bytes), UserError);
  EXPECT_THROW(live.write({0, 0, 2, 1}, bytes), UserError);
}

}  // namespace
}  // namespace kp
