/*
 * Computes one picture's cut-out: a recipe's final alpha and the colours that go with it.
 * renderAlpha starts from combinedMask, which takes its source from sourceFor (the picture, or one
 * of the two most recently used enhanced versions). combinedMask multiplies each operation's mask
 * into the picture's own alpha; renderAlpha then contracts, expands and smooths the result and
 * applies the strokes last. When cache_ is set, the combined and refined masks are kept under the
 * caller's keys, and the distance maps and refined mattes are kept per source. edgeInput takes
 * matte patches only from mattes_, which matteAlpha fills, so colours rendered before any alpha
 * run get no patches.
 */
#include "engine/cutout/cut_render.h"

#include <algorithm>
#include <cmath>

#include "engine/cutout/brush_stroke.h"
#include "engine/cutout/enhance.h"
#include "engine/cutout/guided_mask.h"
#include "engine/cutout/mask_morphology.h"
#include "engine/cutout/mask_smooth.h"
#include "engine/cutout/matte_refine.h"

namespace kp {

// An enhance-only recipe counts as cutting nothing, so renderAlpha returns the picture's own alpha
// and edgeInput passes a defringe of 0.
bool cutsAnything(const CutRecipe& recipe) { return !recipe.ops.empty() || !recipe.strokes.empty(); }

// Samples the flat buffer, ignoring rows. A 100-byte alpha is read at 0, 7, …, 98, which is 15
// samples, and 6 of them below 128 give 40.
int32_t removedSharePercent(std::span<const uint8_t> alpha) {
  int64_t seen = 0, removed = 0;
  for (size_t i = 0; i < alpha.size(); i += 7) ++seen, removed += alpha[i] < 128;
  // An empty alpha gives 0 instead of dividing by zero.
  return seen ? static_cast<int32_t>(roundHalfUp(100.0 * removed / seen)) : 0;
}

CutRenderer::CutRenderer(CutPicture picture, bool cache) : picture_(picture), cache_(cache) {}

// Goes through pixel(x, y) rather than walking the bytes, so the view's row layout does not
// matter; the fourth byte of each pixel is its alpha.
std::vector<uint8_t> CutRenderer::ownAlpha() const {
  const RasterView& v = picture_.rgba;
  std::vector<uint8_t> a(static_cast<size_t>(checkedMul(v.width, v.height)));
  for (int32_t y = 0; y < v.height; ++y)
    for (int32_t x = 0; x < v.width; ++x) a[int64_t{y} * v.width + x] = v.pixel(x, y)[3];
  return a;
}

// Without enhancement the recipe works on the picture itself, with the renderer's own distance
// maps. Otherwise a most-recently-used list holds at most two enhanced versions, each with its own
// maps. The returned pointers point into a list node, which stays put when spliced but dies when
// evicted.
CutRenderer::Source CutRenderer::sourceFor(const CutRecipe& recipe) {
  if (!recipe.enhance) return {picture_, &maps_, &fullMaps_};
  auto it = std::find_if(enhanced_.begin(), enhanced_.end(), [&](const Enhanced& e) { return e.settings == *recipe.enhance; });
  if (it == enhanced_.end()) {
    // Evicts the least recently used entry before inserting, so the list never holds more than
    // two.
    if (enhanced_.size() == 2) enhanced_.pop_back();
    // The full-size raster is enhanced only when the picture has one. Otherwise it stays an empty
    // Raster, which the width test below turns into nullopt.
    enhanced_.push_front({*recipe.enhance, enhancePicture(picture_.rgba, *recipe.enhance),
                          picture_.full ? enhancePicture(*picture_.full, *recipe.enhance) : Raster{}, {}, {}});
  } else {
    // A hit moves to the front, so it is the last to be evicted.
    enhanced_.splice(enhanced_.begin(), enhanced_, it);
  }
  Enhanced& e = enhanced_.front();
  // The enhanced pixels keep the original picture's frame.
  return {{e.rgba.view(), picture_.frame, e.full.width ? std::optional(e.full.view()) : std::nullopt}, &e.maps, &e.fullMaps};
}

std::vector<uint8_t> CutRenderer::keepMaskOn(const Source& source, const ColourOp& op) {
  // Without caching, no maps are handed over, so nothing is kept between calls.
  return colourKeepMask(source.picture, op, cache_ ? DistanceSources{source.maps, source.fullMaps} : DistanceSources{});
}

std::vector<uint8_t> CutRenderer::keepMask(const ColourOp& op, const CutRecipe& recipe) {
  return keepMaskOn(sourceFor(recipe), op);
}

// An entry matches only when strength, enhancement and operation are all equal.
const CutRenderer::Matte* CutRenderer::keptMatte(const AiOp& op, const CutRecipe& recipe) const {
  for (const Matte& m : mattes_)
    if (m.strength == recipe.refine.strength && m.enhance == recipe.enhance && m.op == op) return &m;
  return nullptr;
}

std::vector<uint8_t> CutRenderer::matteAlpha(const Source& source, const AiOp& op, const CutRecipe& recipe) {
  // An entry stored while not caching has an empty alpha and only its patch, so it is recomputed
  // rather than reused.
  if (const Matte* m = keptMatte(op, recipe); m && !m->alpha.empty()) {
    // Moves the hit to the front; m still points at it because splice moves no elements.
    mattes_.splice(mattes_.begin(), mattes_, std::find_if(mattes_.begin(), mattes_.end(), [&](const Matte& x) { return &x == m; }));
    return m->alpha;
  }
  MatteResult r = matteOf(op, source.picture.rgba, picture_.frame, recipe.refine.strength);
  // Drops any alpha-less entry with the same key, so the list never holds two entries for one
  // matte.
  std::erase_if(mattes_, [&](const Matte& x) { return x.strength == recipe.refine.strength && x.enhance == recipe.enhance && x.op == op; });
  if (mattes_.size() == 2) mattes_.pop_back();
  // The alpha is copied only when caching. The patch is always kept because edgeInput reads it for
  // the colours.
  mattes_.push_front({op, recipe.refine.strength, recipe.enhance, cache_ ? r.alpha : std::vector<uint8_t>{}, std::move(r.patch)});
  // The copy, if any, was already taken above, so r.alpha can be moved out.
  return std::move(r.alpha);
}

std::vector<uint8_t> CutRenderer::combinedMask(const CutRecipe& recipe) {
  // Each mask multiplies what came before, starting from the picture's own alpha; the first mask's
  // buffer becomes the result, so a single removal holds one mask at a time.
  std::vector<uint8_t> alpha;
  // Fetched once, so every operation works on the same source and the same maps.
  const Source source = sourceFor(recipe);
  for (const CutOp& op : recipe.ops) {
    // A colour operation gives its keep mask. An AI operation gives its refined matte when it asks
    // for matting, and its plain alpha otherwise.
    std::vector<uint8_t> m = std::holds_alternative<ColourOp>(op)
                                 ? keepMaskOn(source, std::get<ColourOp>(op))
                             : std::get<AiOp>(op).matting
                                 ? matteAlpha(source, std::get<AiOp>(op), recipe)
                                 : aiAlpha(source.picture.rgba, picture_.frame, std::get<AiOp>(op), recipe.refine.strength);
    if (alpha.empty()) {
      const RasterView& v = picture_.rgba;
      for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x) {
          uint8_t& a = m[int64_t{y} * v.width + x];
          // (2ab + 255) / 510 rounds ab / 255 to the nearest integer. For example, 128 × 255 gives
          // 65535 / 510, which is 128, and 128 × 128 gives 33023 / 510, which is 64.
          a = static_cast<uint8_t>((2 * v.pixel(x, y)[3] * a + 255) / 510);
        }
      alpha = std::move(m);
      continue;
    }
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>((2 * alpha[i] * m[i] + 255) / 510);
  }
  // A recipe with strokes but no operations starts from the picture's own alpha.
  return alpha.empty() ? ownAlpha() : alpha;
}

std::vector<uint8_t> CutRenderer::renderAlpha(const CutRecipe& recipe, const RenderKeys& keys) {
  if (!cutsAnything(recipe)) return ownAlpha();
  const int32_t w = picture_.rgba.width, h = picture_.rgba.height;
  // The refined mask is kept only when caching and the caller gives a key.
  const bool keepRefined = cache_ && !keys.refined.empty();
  std::vector<uint8_t> alpha;
  // A refined hit skips the masks, contract, expand and smooth. The strokes below are applied on
  // every call, so changing a stroke never invalidates this key.
  if (keepRefined && keys.refined == refinedKey_) {
    alpha = refined_;
  } else {
    // A combined-mask hit still reruns contract, expand and smooth, so moving those sliders does
    // not recompute the masks.
    if (cache_ && !keys.mask.empty() && keys.mask == maskKey_) {
      alpha = mask_;
    } else {
      alpha = combinedMask(recipe);
      if (cache_ && !keys.mask.empty()) maskKey_ = keys.mask, mask_ = alpha;
    }
    // Radii scale with u. With u = 0.12, contract 30 gives round(3.6) = 4 px.
    const double u = scaleUnit(w, h, picture_.frame);
    const RefineSettings& r = recipe.refine;
    // Erodes before dilating, with each radius clamped to 0–30 units before scaling.
    erodeInPlace(alpha, w, h, static_cast<int32_t>(roundHalfUp(std::clamp(r.contract, 0.0, 30.0) * u)));
    dilateInPlace(alpha, w, h, static_cast<int32_t>(roundHalfUp(std::clamp(r.expand, 0.0, 30.0) * u)));
    // The smoothing sigma is smooth / 100 × 1.5 × u. For example, smooth 80 with u 0.12 gives
    // 0.144.
    smoothMaskInPlace(alpha, w, h, std::clamp(r.smooth, 0.0, 100.0) / 100 * 1.5 * u);
    if (keepRefined) refinedKey_ = keys.refined, refined_ = alpha;
  }
  // Strokes come last and are given the picture's own alpha alongside the mask.
  if (!recipe.strokes.empty()) applyStrokesInPlace(alpha, ownAlpha(), w, h, picture_.frame, recipe.strokes);
  return alpha;
}

EdgeColourInput CutRenderer::edgeInput(const CutRecipe& recipe, std::span<const uint8_t> alpha) {
  // Colours come from the source, which may be enhanced. A defringe of 0 for recipes that cut
  // nothing makes renderEdgeColours copy the pixels unchanged.
  EdgeColourInput in{sourceFor(recipe).picture.rgba, alpha, scaleUnit(picture_.rgba.width, picture_.rgba.height, picture_.frame), {},
                     cutsAnything(recipe) ? recipe.refine.defringe : 0, {}};
  // Collects the patches of matting operations that have a kept matte.
  for (const CutOp& op : recipe.ops)
    if (const auto* ai = std::get_if<AiOp>(&op); ai && ai->matting)
      if (const Matte* m = keptMatte(*ai, recipe); m && m->patch) in.patches.push_back(&*m->patch);
  // Each keyed colour is listed once, and operations without a colour are skipped.
  for (const CutOp& op : recipe.ops)
    if (const auto* c = std::get_if<ColourOp>(&op); c && c->colour &&
                                                   std::find(in.keyed.begin(), in.keyed.end(), *c->colour) == in.keyed.end())
      in.keyed.push_back(*c->colour);
  return in;
}

void CutRenderer::renderInto(const CutRecipe& recipe, std::span<const uint8_t> alpha, PixelRect rect, uint8_t* out,
                             int64_t stride) {
  renderEdgeColours(edgeInput(recipe, alpha), rect, out, stride);
}

Raster CutRenderer::renderRgba(const CutRecipe& recipe, std::span<const uint8_t> alpha) {
  Raster out(picture_.rgba.width, picture_.rgba.height);
  // Renders the whole picture as one rectangle with tightly packed rows.
  renderInto(recipe, alpha, {0, 0, out.width, out.height}, out.pixels.data(), int64_t{out.width} * 4);
  return out;
}

int32_t CutRenderer::reach() const {
  const int32_t w = picture_.rgba.width, h = picture_.rgba.height;
  // Uses the same unit and grid cell as renderEdgeColours, so the reach matches what a rectangle
  // render reads.
  return edgeColourReach(scaleUnit(w, h, picture_.frame), colourCell(w, h));
}

}  // namespace kp
