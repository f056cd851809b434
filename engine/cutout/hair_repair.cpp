/*
 * Lowers alpha in the hair around a detected face, in place, adding each lowered index to `extra`.
 * Repairs::run goes in a fixed order: holes in the sure foreground through which the background
 * shows, then a search for a uniform background, then the skin test that sets faceLimit_, then a
 * walk through the fringe from the background inward, and, only with a uniform background, bright
 * gaps enclosed by hair. Most estimates model a pixel as a mix on the line from a background
 * colour to the dark hair colour hairProbe finds. Alpha is only ever lowered, never raised.
 */
#include "engine/cutout/hair_repair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace kp {
namespace {

// r scaled by u, rounded, with a floor: scaled(45, 2, 8) is 90.
int32_t scaled(double r, double u, int32_t least) { return std::max(least, static_cast<int32_t>(roundHalfUp(r * u))); }

uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp<double>(std::floor(v + 0.5), 0, 255)); }

double lumaOf(RgbD c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

RgbD rgbAt(RasterView p, int32_t x, int32_t y) {
  const uint8_t* q = p.pixel(x, y);
  return {double(q[0]), double(q[1]), double(q[2])};
}

double dist(RgbD a, RgbD b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

// Where p lies from `from` (0) to `to` (1), unclamped, and its distance off that line.
struct Projection {
  double lambda = 0, residual = 0;
};
// Background (200,200,200) to hair (40,40,40) with p = (120,120,120) gives lambda 0.5 and residual
// 0. When the two ends coincide, lambda is 0 and the residual is p's distance from `from`.
Projection project(RgbD p, RgbD from, RgbD to) {
  const double dr = to.r - from.r, dg = to.g - from.g, db = to.b - from.b, d2 = dr * dr + dg * dg + db * db;
  if (d2 <= 0) return {0, dist(p, from)};
  const double l = ((p.r - from.r) * dr + (p.g - from.g) * dg + (p.b - from.b) * db) / d2;
  return {l, dist(p, {from.r + l * dr, from.g + l * dg, from.b + l * db})};
}

// Alpha of a pixel from its hair share λ.
uint8_t hairAlpha(double lambda) { return toByte(255 * std::clamp((lambda - 0.03) / 0.85, 0.0, 1.0)); }

// `value` carries a share in v, `hair` means the pixel is taken as hair, and `giveUp` stops the
// walk there.
enum class Answer : uint8_t { value, hair, giveUp };
struct Estimate {
  Answer kind = Answer::giveUp;
  // The share of hair, before or after remapping depending on the caller.
  double v = 0;
  RgbD background, probe;
};

class Repairs {
 public:
  explicit Repairs(HairRepairInput& in)
      : in_(in), w_(in.picture.width), h_(in.picture.height), f_(in.face), n_(static_cast<size_t>(int64_t{w_} * h_)) {}

  void run() {
    holesInHair();
    findUniformBackground();
    // With coloured skin the limit is 1, which a value share (always below 0.85) never reaches;
    // with pale skin, shares of 0.2 and up inside the face ellipse count as hair.
    faceLimit_ = skinIsColoured() ? 1 : 0.2;
    fringe();
    // Gap repair needs the single colour found above; without it the step is skipped.
    if (uniform_) enclosedGaps();
  }

 private:
  [[nodiscard]] int64_t at(int32_t x, int32_t y) const { return int64_t{y} * w_ + x; }
  [[nodiscard]] bool aboveChin(int32_t x, int32_t y) const { return f_.inZone(x, y) && y < f_.chin; }
  // Keeps the smaller alpha; the same index can be recorded in `extra` more than once.
  void lower(int64_t i, uint8_t a) {
    in_.alpha[i] = std::min(in_.alpha[i], a);
    in_.extra.push_back(static_cast<uint32_t>(i));
  }
  [[nodiscard]] HairProbe probe(int32_t x, int32_t y, RgbD background) const {
    return hairProbe(in_.fg, w_, h_, in_.u, x, y, background);
  }

  // 8. Places inside the sure foreground that are the background seen through the hair.
  void holesInHair() {
    std::vector<uint8_t> marked(n_, 0);
    // Only rows above the chin, and only sure-foreground pixels outside the face ellipse.
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        if (!in_.coreFg[at(x, y)] || f_.inEllipse(x, y)) continue;
        const ModelSample b = in_.bg.at(x, y);
        const RgbD B{b.r, b.g, b.b};
        // The pixel must match a calm background model closely, within a margin that grows with
        // its noise.
        if (b.noise > 10 || dist(rgbAt(in_.picture, x, y), B) > 14 + 1.5 * b.noise) continue;
        const HairProbe p = probe(x, y, B);
        // A nearby hair colour of high contrast that is darker than the background marks the pixel
        // as background seen through hair.
        if (p.contrast >= 150 && lumaOf(B) - lumaOf(p.colour) > 0) marked[at(x, y)] = 1;
      }
    // Region size bounds in pixels: with u = 1, from 6.25 to 1225.
    const double least = std::max(6.0, 2.5 * in_.u * 2.5 * in_.u), most = 35 * in_.u * 35 * in_.u;
    const int32_t r = std::max<int32_t>(1, static_cast<int32_t>(roundHalfUp(1.5 * in_.u)));
    std::vector<int64_t> region;
    std::vector<uint8_t> near(n_, 0);
    for (int32_t y = f_.y0; y < f_.y1; ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        if (marked[at(x, y)] != 1) continue;
        region4(marked, x, y, region);
        if (double(region.size()) < least || double(region.size()) > most) continue;
        // The hole itself becomes fully transparent before its surroundings are adjusted.
        for (const int64_t i : region) lower(i, 0);
        for (const int64_t i : region) {
          const int32_t rx = static_cast<int32_t>(i % w_), ry = static_cast<int32_t>(i / w_);
          for (int32_t yy = std::max(0, ry - r); yy <= std::min(h_ - 1, ry + r); ++yy)
            for (int32_t xx = std::max(0, rx - r); xx <= std::min(w_ - 1, rx + r); ++xx) {
              const int64_t k = at(xx, yy);
              if (!in_.coreFg[k] || near[k]) continue;
              near[k] = 1;
              const ModelSample b = in_.bg.at(xx, yy);
              const RgbD B{b.r, b.g, b.b};
              const double l = project(rgbAt(in_.picture, xx, yy), B, probe(xx, yy, B).colour).lambda;
              // Foreground pixels within r of the hole take an alpha from their place between
              // background and hair: lambda 0.5 gives (0.45 / 0.85) × 255, rounded to 135.
              lower(k, toByte(255 * std::clamp((l - 0.05) / 0.85, 0.0, 1.0)));
            }
        }
      }
  }

  // The 4-connected region of pixels marked 1 from (x, y), relabelled 2.
  void region4(std::vector<uint8_t>& marked, int32_t x, int32_t y, std::vector<int64_t>& region) const {
    region.assign(1, at(x, y));
    marked[at(x, y)] = 2;
    // A breadth-first fill: the region list grows while it is being read.
    for (size_t q = 0; q < region.size(); ++q) {
      const int32_t rx = static_cast<int32_t>(region[q] % w_), ry = static_cast<int32_t>(region[q] / w_);
      const std::array<std::array<int32_t, 2>, 4> next{{{rx - 1, ry}, {rx + 1, ry}, {rx, ry - 1}, {rx, ry + 1}}};
      for (const auto& [nx, ny] : next)
        if (nx >= 0 && ny >= 0 && nx < w_ && ny < h_ && marked[at(nx, ny)] == 1) marked[at(nx, ny)] = 2, region.push_back(at(nx, ny));
    }
  }

  // 9.1. A uniform background above the chin: 60 % of its core pixels within 24 luma levels.
  void findUniformBackground() {
    std::array<int64_t, 256> hist{};
    int64_t total = 0;
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x)
        if (in_.coreBg[at(x, y)]) ++hist[lumaLevel(x, y)], ++total;
    if (total == 0) return;
    int64_t best = -1;
    int32_t from = 0;
    // The 24-level window holding the most core background pixels; on ties the darker window is
    // kept.
    for (int32_t v = 0; v + 24 <= 256; ++v) {
      int64_t sum = 0;
      for (int32_t k = v; k < v + 24; ++k) sum += hist[k];
      if (sum > best) best = sum, from = v;
    }
    // Below 60 % the background is not uniform, and uniform_ stays empty.
    if (best < 0.6 * total) return;
    RgbD sum;
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        const int32_t l = lumaLevel(x, y);
        if (!in_.coreBg[at(x, y)] || l < from || l >= from + 24) continue;
        const RgbD c = rgbAt(in_.picture, x, y);
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
      }
    // best is exactly the number of pixels summed, and it is above zero here because total is.
    uniform_ = RgbD{sum.r / best, sum.g / best, sum.b / best};
  }
  [[nodiscard]] int32_t lumaLevel(int32_t x, int32_t y) const {
    return std::clamp(static_cast<int32_t>(std::floor(lumaOf(rgbAt(in_.picture, x, y)) + 0.5)), 0, 255);
  }

  // 9.2. Coloured skin (a mean chroma of at least 25 over the face core) is never taken for hair.
  [[nodiscard]] bool skinIsColoured() const {
    double sum = 0;
    int64_t count = 0;
    for (int32_t y = f_.y0; y < f_.y1; ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        if (!f_.inCore(x, y)) continue;
        const uint8_t* p = in_.picture.pixel(x, y);
        // Chroma as max minus min channel.
        sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), ++count;
      }
    // A face with no core pixels counts as not coloured.
    return count > 0 && sum / count >= 25;
  }

  // 9.3. How much of a pixel is dark hair over the bright background.
  [[nodiscard]] Estimate estimate(int32_t x, int32_t y) const {
    Estimate e;
    if (uniform_) {
      e.background = *uniform_;
    } else {
      const ModelSample b = in_.bg.at(x, y);
      // Without a uniform colour, a noisy local background model gives up.
      if (b.noise > 10) return e;
      e.background = {b.r, b.g, b.b};
    }
    const HairProbe p = probe(x, y, e.background);
    e.probe = p.colour;
    // The hair colour must contrast by at least 300 and be darker than the background; otherwise
    // the default giveUp stands.
    if (p.contrast < 300 || lumaOf(e.background) - lumaOf(p.colour) <= 0) return e;
    const Projection pr = project(rgbAt(in_.picture, x, y), e.background, p.colour);
    // A share of 0.85 or more is hair; below that, only pixels lying within 18 of the line get a
    // value, and the others give up.
    if (pr.lambda >= 0.85) {
      e.kind = Answer::hair;
    } else if (pr.residual <= 18) {
      e.kind = Answer::value, e.v = std::max(0.0, pr.lambda);
    }
    return e;
  }

  // 9.4. A step of the walk: hair, give up, or an accepted pixel with its new share.
  [[nodiscard]] Estimate step(int32_t x, int32_t y) const {
    Estimate e = estimate(x, y);
    if (e.kind != Answer::value) return e;
    // Inside the face ellipse, a share at or above faceLimit_ is walked through as hair rather
    // than lowered.
    if (f_.inEllipse(x, y) && e.v >= faceLimit_) return e.kind = Answer::hair, e;
    // Small shares are accepted at once. Others need a neighbour, one step or `far` steps away in
    // one of 8 directions, that lies at least 0.72 of the way to the hair.
    bool accepted = e.v < 0.12;
    const int32_t far = scaled(3, in_.u, 1);
    for (const int32_t d : {1, far})
      for (int32_t dy = -1; dy <= 1 && !accepted; ++dy)
        for (int32_t dx = -1; dx <= 1 && !accepted; ++dx) {
          if (!dx && !dy) continue;
          const int32_t xx = std::clamp(x + dx * d, 0, w_ - 1), yy = std::clamp(y + dy * d, 0, h_ - 1);
          accepted = project(rgbAt(in_.picture, xx, yy), e.background, e.probe).lambda >= 0.72;
        }
    if (!accepted) return e.kind = Answer::giveUp, e;
    // The share is remapped to alpha: 0.5 becomes about 0.553, which the caller turns into 141.
    e.v = std::clamp((e.v - 0.03) / 0.85, 0.0, 1.0);
    return e;
  }

  // 9.5–9.7. The fringe of hair against a bright background.
  void fringe() {
    // The walk stops after maxSteps steps from a seed and may cross at most maxHair hair pixels in
    // a row.
    const int32_t maxSteps = scaled(45, in_.u, 8), maxHair = scaled(3, in_.u, 2);
    struct Visit {
      int64_t i;
      int32_t steps, hairRun;
    };
    std::deque<Visit> queue;
    std::vector<uint8_t> seen(n_, 0), accepted(n_, 0);
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        const int64_t i = at(x, y);
        // Seeds are pixels above the chin that were nearly transparent before (8 or less) or are
        // now (20 or less).
        if (in_.before[i] <= 8 || in_.alpha[i] <= 20) seen[i] = 1, queue.push_back({i, 0, 0});
      }
    std::vector<int64_t> acceptedOrder;
    while (!queue.empty()) {
      const Visit v = queue.front();
      queue.pop_front();
      // Breadth-first, so the steps limit is the shortest path length from any seed.
      if (v.steps >= maxSteps) continue;
      const int32_t x = static_cast<int32_t>(v.i % w_), y = static_cast<int32_t>(v.i / w_);
      const std::array<std::array<int32_t, 2>, 4> next{{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
      for (const auto& [nx, ny] : next) {
        // The walk stays inside the search box above the chin and outside the face core.
        if (!aboveChin(nx, ny) || f_.inCore(nx, ny)) continue;
        const int64_t k = at(nx, ny);
        if (seen[k] || in_.alpha[k] <= 20) continue;
        const Estimate e = step(nx, ny);
        if (e.kind == Answer::giveUp) {
          seen[k] = 1;
        } else if (e.kind == Answer::hair) {
          // Left unseen, so a path with a shorter hair run can still reach it.
          if (v.hairRun + 1 > maxHair) continue;  // another path may still cross it
          seen[k] = 1, queue.push_back({k, v.steps + 1, v.hairRun + 1});
        } else {
          seen[k] = 1, accepted[k] = 1, acceptedOrder.push_back(k);
          lower(k, toByte(255 * e.v));
          queue.push_back({k, v.steps + 1, 0});
        }
      }
    }
    // Around accepted pixels inside the ellipse, pixels within r whose share is below 0.7 are
    // lowered too.
    const int32_t r = scaled(2, in_.u, 1);
    std::vector<uint8_t> lowered(n_, 0);
    auto lowerByEstimate = [&](int32_t x, int32_t y, double limit) {
      const Estimate e = estimate(x, y);
      if (e.kind != Answer::value || e.v >= limit) return;
      lowered[at(x, y)] = 1;
      lower(at(x, y), hairAlpha(e.v));
    };
    for (const int64_t i : acceptedOrder) {
      const int32_t x = static_cast<int32_t>(i % w_), y = static_cast<int32_t>(i / w_);
      if (!f_.inEllipse(x, y)) continue;
      for (int32_t yy = std::max(f_.y0, y - r); yy <= std::min(f_.y1 - 1, y + r); ++yy)
        for (int32_t xx = std::max(f_.x0, x - r); xx <= std::min(f_.x1 - 1, x + r); ++xx) {
          const int64_t k = at(xx, yy);
          if (f_.inCore(xx, yy) || accepted[k] || lowered[k] || in_.alpha[k] <= 20) continue;
          lowerByEstimate(xx, yy, 0.7);
        }
    }
    // Last, every remaining uncertain pixel above the chin is lowered by its share; outside the
    // ellipse the limit 2 lets any value through.
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        const int64_t k = at(x, y);
        if (in_.coreFg[k] || in_.coreBg[k] || f_.inCore(x, y) || accepted[k] || lowered[k] || in_.alpha[k] <= 20) continue;
        lowerByEstimate(x, y, f_.inEllipse(x, y) ? faceLimit_ : 2);
      }
  }

  // 10. Bright gaps enclosed by hair, against the uniform background.
  void enclosedGaps() {
    std::vector<uint8_t> marked(n_, 0);
    std::vector<double> est(n_, -1);
    for (int32_t y = f_.y0; y < std::min(f_.y1, f_.chin); ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        const int64_t i = at(x, y);
        const uint8_t* p = in_.picture.pixel(x, y);
        // Gap candidates are at least half opaque, outside the face core and bright (some channel
        // at 90 or more).
        if (in_.alpha[i] < 128 || f_.inCore(x, y) || std::max({p[0], p[1], p[2]}) < 90) continue;
        const Estimate e = estimate(x, y);
        if (e.kind == Answer::value && e.v < 0.65) marked[i] = 1, est[i] = e.v;
      }
    std::vector<int64_t> region;
    std::vector<uint32_t> counted(n_, 0);
    // A new stamp per region lets `counted` be reused without clearing it.
    uint32_t stamp = 0;
    for (int32_t y = f_.y0; y < f_.y1; ++y)
      for (int32_t x = f_.x0; x < f_.x1; ++x) {
        if (marked[at(x, y)] != 1) continue;
        region4(marked, x, y, region);
        ++stamp;
        int64_t outside = 0, hairy = 0;
        int32_t bx0 = x, bx1 = x, by0 = y, by1 = y;
        double least = 1;
        for (const int64_t i : region) {
          const int32_t rx = static_cast<int32_t>(i % w_), ry = static_cast<int32_t>(i / w_);
          bx0 = std::min(bx0, rx), bx1 = std::max(bx1, rx), by0 = std::min(by0, ry), by1 = std::max(by1, ry);
          least = std::min(least, est[i]);
          const std::array<std::array<int32_t, 2>, 4> next{{{rx - 1, ry}, {rx + 1, ry}, {rx, ry - 1}, {rx, ry + 1}}};
          for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            const int64_t k = at(nx, ny);
            // Each outside neighbour is counted once per region.
            if (marked[k] || counted[k] == stamp) continue;
            counted[k] = stamp, ++outside;
            const Estimate e = estimate(nx, ny);
            hairy += e.kind == Answer::hair || (e.kind == Answer::value && e.v >= 0.65);
          }
        }
        const int32_t lw = bx1 - bx0 + 1, lh = by1 - by0 + 1;
        // A gap is ringed by at least 70 % hair, has area up to 144u², contains a share of 0.55 or
        // less, and is not too elongated: a 3 × 10 box gives 11 > 10 and is rejected.
        const bool gap = outside > 0 && hairy >= 0.7 * outside && double(region.size()) <= 144 * in_.u * in_.u &&
                         least <= 0.55 && std::max(lw, lh) + 1 <= 2.5 * (std::min(lw, lh) + 1);
        if (gap)
          for (const int64_t i : region) lower(i, hairAlpha(est[i]));
      }
  }

  HairRepairInput& in_;
  int32_t w_, h_;
  const FaceGeometry& f_;
  size_t n_;
  // Set only by findUniformBackground; when set, estimate uses it instead of the local background
  // model.
  std::optional<RgbD> uniform_;
  double faceLimit_ = 1;
};

}  // namespace

bool FaceGeometry::inEllipse(int32_t x, int32_t y) const {
  // An ellipse with half-axes 0.72 and 0.62 of the face box, tested at pixel centres.
  const double dx = (x + 0.5 - cx) / (0.72 * bw), dy = (y + 0.5 - cy) / (0.62 * bh);
  return dx * dx + dy * dy <= 1;
}

bool FaceGeometry::inCore(int32_t x, int32_t y) const {
  const double px = x + 0.5, py = y + 0.5;
  // The core is wider above the face centre (0.5 of the box width) than below it (0.38).
  const double dx = (px - cx) / ((py < cy ? 0.5 : 0.38) * bw), dy = (py - cy) / (0.55 * bh);
  return dx * dx + dy * dy <= 1;
}

FaceGeometry faceGeometry(const FaceBox& face, const NormRect& frame, int32_t w, int32_t h) {
  // The face box goes from the model's normalized space into picture pixels through the frame.
  const double x0 = (face.x0 - frame.x) / frame.w * w, x1 = (face.x1 - frame.x) / frame.w * w;
  const double y0 = (face.y0 - frame.y) / frame.h * h, y1 = (face.y1 - frame.y) / frame.h * h;
  FaceGeometry g;
  // A tiny floor keeps the ellipse tests from dividing by zero for an empty box.
  g.bw = std::max(1e-9, x1 - x0), g.bh = std::max(1e-9, y1 - y0);
  g.cx = (x0 + x1) / 2, g.cy = (y0 + y1) / 2;
  auto clampTo = [](double v, int32_t hi) { return static_cast<int32_t>(std::clamp(v, 0.0, double(hi))); };
  // The search box reaches 1.4 face widths to each side, 1.3 heights above and 0.25 below, clamped
  // to the picture; x1 and y1 are exclusive.
  g.x0 = clampTo(std::floor(x0 - 1.4 * g.bw), w), g.x1 = clampTo(std::ceil(x1 + 1.4 * g.bw), w);
  g.y0 = clampTo(std::floor(y0 - 1.3 * g.bh), h), g.y1 = clampTo(std::ceil(y1 + 0.25 * g.bh), h);
  // The chin row is the bottom of the face box; the fringe steps work only above it.
  g.chin = clampTo(std::ceil(y1), h);
  return g;
}

HairProbe hairProbe(const ColourModel& fg, int32_t w, int32_t h, double u, int32_t x, int32_t y, RgbD background) {
  // Eight samples of the foreground model, at r and v pixels in four directions: 25 and 80 when u
  // = 1.
  const int32_t r = scaled(25, u, 2), v = scaled(80, u, 3);
  const std::array<std::array<int32_t, 2>, 8> offsets{{{r, 0}, {-r, 0}, {0, r}, {0, -r}, {v, 0}, {-v, 0}, {0, v}, {0, -v}}};
  HairProbe best{{}, -1};
  for (const auto& [dx, dy] : offsets) {
    const ModelSample s = fg.at(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
    const RgbD c{s.r, s.g, s.b};
    // The sample farthest from the background wins; the starting contrast of -1 lets the first
    // sample always be taken.
    if (const double d = dist(c, background); d > best.contrast) best = {c, d};
  }
  return best;
}

void repairHair(HairRepairInput& in) { Repairs(in).run(); }

}  // namespace kp
