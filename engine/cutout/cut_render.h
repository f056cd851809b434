// The cut-out renderer of one picture: a recipe's final alpha (its masks multiplied, contracted or
// expanded, smoothed, then the brush strokes) and its final colours (edge unmixing and halo removal,
// edge_colour.h). Alpha is computed over the whole picture; colours over any rectangle, so an export
// renders its colours band by band and a brush repaints only what it touched.
// AI operations from the automatic run are refined (matte_refine.h) and their corrected edge colours
// applied. In the studio the renderer lives as long as its picture and caches the distance maps, the combined
// mask and the refined mask under keys given by the caller (identities of the recipe's operations),
// so moving one slider recomputes only the stages after it. Exports keep nothing: no distance map is
// ever held at export size (about 1 byte of work per pixel besides the alpha).
#pragma once
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "engine/core/raster.h"
#include "engine/cutout/colour_keep.h"
#include "engine/cutout/cut_recipe.h"
#include "engine/cutout/edge_colour.h"

namespace kp {

struct RenderKeys {
  std::string mask;     // empty: the combined mask is not kept
  std::string refined;  // empty: the refined mask is not kept
};

class CutRenderer {
 public:
  // `cache` false for exports: nothing is kept between calls. The picture must outlive the renderer.
  explicit CutRenderer(CutPicture picture, bool cache = true);

  [[nodiscard]] const CutPicture& picture() const { return picture_; }
  // The final alpha, w × h.
  [[nodiscard]] std::vector<uint8_t> renderAlpha(const CutRecipe& recipe, const RenderKeys& keys = {});
  // One colour operation's keep mask on the recipe's source picture (the draft preview).
  [[nodiscard]] std::vector<uint8_t> keepMask(const ColourOp& op, const CutRecipe& recipe);
  // `rect` of the final RGBA for `alpha` (from renderAlpha) into `out`, rows `stride` bytes apart.
  void renderInto(const CutRecipe& recipe, std::span<const uint8_t> alpha, PixelRect rect, uint8_t* out, int64_t stride);
  [[nodiscard]] Raster renderRgba(const CutRecipe& recipe, std::span<const uint8_t> alpha);
  // Pixels over which one changed alpha pixel can change others in the RGBA.
  [[nodiscard]] int32_t reach() const;

 private:
  // The picture a recipe works on: the picture itself, or its enhanced version (computed on first
  // use, the 2 most recent kept) with its own distance maps.
  struct Source {
    CutPicture picture;
    DistanceMaps* maps;
    DistanceMaps* fullMaps;
  };
  struct Enhanced {
    EnhanceSettings settings;
    Raster rgba, full;
    DistanceMaps maps, fullMaps;
  };
  [[nodiscard]] Source sourceFor(const CutRecipe& recipe);
  [[nodiscard]] std::vector<uint8_t> keepMaskOn(const Source& source, const ColourOp& op);
  [[nodiscard]] std::vector<uint8_t> combinedMask(const CutRecipe& recipe);
  [[nodiscard]] std::vector<uint8_t> ownAlpha() const;  // read when needed: a copy is a byte per pixel
  [[nodiscard]] EdgeColourInput edgeInput(const CutRecipe& recipe, std::span<const uint8_t> alpha);
  // The refined matte of an AI operation that asks for it: computed on the source picture, the 2
  // most recent kept (their alpha only when caching; the patch always, for the colours that follow).
  struct Matte {
    AiOp op;
    double strength = 50;
    std::optional<EnhanceSettings> enhance;
    std::vector<uint8_t> alpha;
    std::optional<MattePatch> patch;
  };
  [[nodiscard]] std::vector<uint8_t> matteAlpha(const Source& source, const AiOp& op, const CutRecipe& recipe);
  [[nodiscard]] const Matte* keptMatte(const AiOp& op, const CutRecipe& recipe) const;

  CutPicture picture_;
  bool cache_;
  DistanceMaps maps_, fullMaps_;
  std::list<Enhanced> enhanced_;
  std::list<Matte> mattes_;
  std::string maskKey_, refinedKey_;
  std::vector<uint8_t> mask_, refined_;
};

// The share of the picture a cut removed, in whole percent: alpha below 128 over every 7th pixel.
[[nodiscard]] int32_t removedSharePercent(std::span<const uint8_t> alpha);

// Whether the recipe changes anything but the colours (masks or strokes).
[[nodiscard]] bool cutsAnything(const CutRecipe& recipe);

}  // namespace kp
