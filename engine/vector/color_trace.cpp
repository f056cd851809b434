#include "engine/vector/color_trace.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/color.h"
#include "engine/vector/color_patches.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/float_map.h"

namespace kp {
namespace {

constexpr int32_t kMargin = 3;      // around a region's box: room for the blur and the overlap
constexpr double kMaskSigma = 0.8;  // the blur of each region's mask before tracing
constexpr float kInsideFloor = 0.6f;  // the least coverage of a region's own pixel after the blur

TraceParams fitParams(const ColorTraceOptions& o) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double s = std::max(0.0, o.simplify);
  TraceParams p;
  p.epsilon = 0.45 + 0.25 * s;
  p.alphaMax = 0.85;
  p.mergeTol = 0.25 + 0.25 * s;
  p.unit = 1;
  p.minEdge = 1.6 + 0.8 * s;
  p.minTurn = std::clamp(o.cornerThreshold, 0.0, 180.0) * kDegree;
  p.minArea = 4;
  return p;
}

// One region's mask over its box plus the margin, as coverage 0/1 (then blurred).
class RegionMask {
 public:
  RegionMask(const ColorRegions& regions, const std::vector<int32_t>& rank) : regions_(regions), rank_(rank) {
    if (regions.boxes.empty()) return;
    art_ = regions.boxes.front();
    for (const PixelBox& b : regions.boxes)
      art_ = {std::min(art_.x0, b.x0), std::min(art_.y0, b.y0), std::max(art_.x1, b.x1), std::max(art_.y1, b.y1)};
  }

  // The bottom layer of a stacked trace runs under the whole art (holes that reach transparency stay
  // open), so that wherever the fitted outlines above it part (where three colours meet, at a corner
  // the fit cuts) its colour shows instead of a gap. Along the art's edge it keeps to its own pixels:
  // there the outlines of the regions above are the edge, and the bottom layer's following them as
  // well would tint their anti-aliased edge with its colour.
  CoverageMap build(int32_t region, Layering layering, bool bottom) {
    const PixelBox& b = bottom ? art_ : regions_.boxes[static_cast<size_t>(region)];
    x0_ = b.x0 - kMargin, y0_ = b.y0 - kMargin;
    w_ = b.x1 - b.x0 + 1 + 2 * kMargin, h_ = b.y1 - b.y0 + 1 + 2 * kMargin;
    state_.assign(static_cast<size_t>(int64_t{w_} * h_), kEmpty);
    const int32_t own = rank_[static_cast<size_t>(region)];
    for (int32_t y = b.y0; y <= b.y1; ++y)
      for (int32_t x = b.x0; x <= b.x1; ++x) {
        if (bottom && label(x, y) >= 0 && !touchesTransparency(x, y)) set(x, y, kInside);
        if (label(x, y) != region) continue;
        set(x, y, kInside);
        if (layering == Layering::cutout) continue;
        // Run under the neighbours drawn later.
        constexpr int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
          const int32_t l = label(x + dx[k], y + dy[k]);
          if (l >= 0 && rank_[static_cast<size_t>(l)] > own) set(x + dx[k], y + dy[k], kInside);
        }
      }
    if (layering == Layering::stacked) fillHoles();
    // Beyond the image the mask repeats its edge while blurring and is cut off after, so a region
    // that reaches the image's edge keeps its corners there.
    values_.resize(state_.size());
    const int32_t ix0 = std::max(0, -x0_), iy0 = std::max(0, -y0_);
    const int32_t ix1 = std::min(w_, regions_.width - x0_) - 1, iy1 = std::min(h_, regions_.height - y0_) - 1;
    for (int32_t y = 0; y < h_; ++y)
      for (int32_t x = 0; x < w_; ++x) {
        const int64_t from = int64_t{std::clamp(y, iy0, iy1)} * w_ + std::clamp(x, ix0, ix1);
        values_[static_cast<size_t>(int64_t{y} * w_ + x)] = state_[static_cast<size_t>(from)] == kInside ? 1.0f : 0.0f;
      }
    blurMapInPlace(values_, w_, h_, kMaskSigma);
    // The blur must not thin a region away: its own pixels stay inside the outline.
    for (size_t i = 0; i < state_.size(); ++i)
      if (state_[i] == kInside) values_[i] = std::max(values_[i], kInsideFloor);
    for (int32_t y = 0; y < h_; ++y)
      for (int32_t x = 0; x < w_; ++x)
        if (x < ix0 || x > ix1 || y < iy0 || y > iy1) values_[static_cast<size_t>(int64_t{y} * w_ + x)] = 0;
    return {values_, w_, h_};
  }
  [[nodiscard]] int32_t originX() const { return x0_; }
  [[nodiscard]] int32_t originY() const { return y0_; }

 private:
  static constexpr uint8_t kEmpty = 0, kInside = 1, kOutside = 2;

  [[nodiscard]] int32_t label(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= regions_.width || y >= regions_.height) return -1;
    return regions_.labels[static_cast<size_t>(int64_t{y} * regions_.width + x)];
  }
  [[nodiscard]] bool touchesTransparency(int32_t x, int32_t y) const {
    constexpr int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = x + dx[k], ny = y + dy[k];
      if (nx >= 0 && ny >= 0 && nx < regions_.width && ny < regions_.height && label(nx, ny) < 0) return true;
    }
    return false;
  }
  void set(int32_t x, int32_t y, uint8_t v) { state_[static_cast<size_t>(int64_t{y - y0_} * w_ + (x - x0_))] = v; }

  // Everything the region encloses becomes inside, except what is connected to the box's edge or
  // to a transparent pixel: the regions there are drawn on top, transparency must stay open.
  void fillHoles() {
    stack_.clear();
    auto seed = [&](int64_t i) {
      if (state_[static_cast<size_t>(i)] != kEmpty) return;
      state_[static_cast<size_t>(i)] = kOutside;
      stack_.push_back(i);
    };
    for (int32_t y = 0; y < h_; ++y)
      for (int32_t x = 0; x < w_; ++x) {
        const bool edge = x == 0 || y == 0 || x == w_ - 1 || y == h_ - 1;
        if (edge || label(x + x0_, y + y0_) < 0) seed(int64_t{y} * w_ + x);
      }
    while (!stack_.empty()) {
      const int64_t i = stack_.back();
      stack_.pop_back();
      const int32_t x = static_cast<int32_t>(i % w_), y = static_cast<int32_t>(i / w_);
      if (x > 0) seed(i - 1);
      if (x + 1 < w_) seed(i + 1);
      if (y > 0) seed(i - w_);
      if (y + 1 < h_) seed(i + w_);
    }
    for (uint8_t& s : state_)
      if (s == kEmpty) s = kInside;
  }

  const ColorRegions& regions_;
  const std::vector<int32_t>& rank_;
  PixelBox art_;  // the box of every region
  int32_t x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<uint8_t> state_;
  std::vector<float> values_;
  std::vector<int64_t> stack_;
};

}  // namespace

std::string colorTraceToSvg(RasterView rgba, const ColorTraceOptions& options) {
  const ColorRegions regions =
      findColorRegions(rgba, {options.colorPrecision, options.filterSpeckle, std::clamp(options.maxColors, 1, 256)});
  // Drawing order: largest box first. A region inside another's hole has a strictly smaller box, so
  // it is drawn after the region whose hole is filled under it.
  std::vector<int32_t> order(regions.colors.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const int64_t ba = regions.boxes[static_cast<size_t>(a)].area(), bb = regions.boxes[static_cast<size_t>(b)].area();
    if (ba != bb) return ba > bb;
    return regions.areas[static_cast<size_t>(a)] > regions.areas[static_cast<size_t>(b)];
  });
  std::vector<int32_t> rank(order.size());
  for (size_t k = 0; k < order.size(); ++k) rank[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);

  const TraceParams params = fitParams(options);
  std::string out = "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(rgba.width) +
                    "\" height=\"" + std::to_string(rgba.height) + "\">";
  RegionMask mask(regions, rank);
  for (int32_t region : order) {
    const CoverageMap map =
        mask.build(region, options.layering, options.layering == Layering::stacked && region == order.front());
    const std::string fill = toHex(regions.colors[static_cast<size_t>(region)]);
    const std::string translate =
        "\" transform=\"translate(" + std::to_string(mask.originX()) + "," + std::to_string(mask.originY()) + ")\"/>";
    for (const std::string& d : tracePaths(map, params)) {
      out += "<path d=\"";
      out += d;
      out += "\" fill=\"";
      out += fill;
      out += translate;
    }
  }
  out += "</svg>";
  return out;
}

}  // namespace kp
