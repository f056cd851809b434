// Exports of engine.wasm for background removal (the "recorte" worker, or the page when it cannot
// start). Conventions as in image.cpp: int32 status, results in the result buffer, Portuguese line
// in kp_error_message() on failure; input buffers stay the caller's. Pixels are RGBA, unpremultiplied,
// rows packed.
//
// int32 kp_cutout_border_colour(const uint8* rgba, int32 width, int32 height)
//   Result (JSON): {"hex":"#rrggbb","tolerance":t,"seeds":[{"x","y"}…],"confidence":c} or null.
//
// int32 kp_cutout_flat_cut(const uint8* rgba, int32 width, int32 height)
//   The flat-artwork test on the picture's 256-px thumbnail (made here). Result (JSON):
//   {"flat": bool, "cut": {"op": colour operation record, "removedShare": 0..1} or null}.
//
// int32 kp_cutout_enhance(const uint8* rgba, int32 width, int32 height, const char* json, uint32 length)
//   The "melhorar-imagem" worker's run: json {"denoise": 0..100, "contrast": bool}. Result: the
//   enhanced picture, width × height × 4 bytes (alpha unchanged).
//
// int32 kp_cutout_matte(const uint8* rgba, int32 width, int32 height, const char* json, uint32 length,
//                       const uint8* mask, uint32 maskLength)
//   The refined matte of one AI operation on the picture (the automatic run, in the "recorte" worker or
//   the page). json: {"recipe": {"ops": [the AI operation record without "prob"], "refine":
//   {"strength": s}}, "frame": {"x","y","w","h"} or null}; mask: its w × h bytes. Result, little-endian:
//   uint32 bandPixels, refined, confident, fallback (0/1), patch entries n (0 when there is no patch),
//   then width × height bytes of alpha, n uint32 pixel indices and 3 n bytes of corrected colours.
//
// int32 kp_cutout_open(const uint8* rgba, int32 width, int32 height, const char* frameJson, uint32 frameLength,
//                      const uint8* fullRgba, int32 fullWidth, int32 fullHeight)
//   Keeps a copy of the picture (and of the whole uncropped picture when fullRgba is not null) for
//   the renders that follow; frameJson {"x","y","w","h"} normalised (length 0: the whole image).
//   Result (JSON): {"handle":n}. Its caches (distance maps, masks) live until kp_cutout_close(n).
//
// int32 kp_cutout_close(int32 handle)
//
// int32 kp_cutout_render(int32 handle, const char* json, uint32 length, const uint8* masks, uint32 masksLength)
//   json: {"recipe": the CutRecipe record without its AI masks' bytes, "maskKey": text, "refinedKey":
//   text} (keys name the recipe's identity; empty or absent: nothing is cached). masks: the AI
//   operations' masks in order, w × h bytes each, concatenated. Result: width × height × 4 bytes, then
//   with "withAlpha": true in json the final alpha (width × height bytes) the colours were made for.
//
// int32 kp_cutout_render_rects(int32 handle, const char* json, uint32 length, const uint8* masks,
//                              uint32 masksLength, const int32* rects, uint32 count)
//   As render, for `count` rectangles (x, y, w, h each) only: their RGBA, rows packed, one after the
//   other. Equal to the full render there (the brush's halo tiles).
//
// Live brush (the page, while the erase and restore brushes paint; live_brush.h):
// int32 kp_brush_open(const uint8* rgba, int32 width, int32 height)   Result (JSON): {"handle":n,"reach":r},
//   r the pixels over which an alpha change can change the colours of a render of this picture.
// int32 kp_brush_reset(int32 handle, const uint8* alpha, uint32 length)   a freshly rendered final alpha
// int32 kp_brush_paint(int32 handle, int32 mode (0 erase, 1 restore), double size, double hardness,
//                      double opacity, const double* pts, uint32 count, uint32 from)
//   Result: int32 x, y, w, h of the rectangle the new dabs touched, then its live alpha (w × h bytes).
// int32 kp_brush_finish(int32 handle)   Result: int32 x, y, w, h of the whole stroke, then its alpha
//   before and after (w × h bytes each).
// int32 kp_brush_write(int32 handle, int32 x, int32 y, int32 w, int32 h, const uint8* bytes)
// int32 kp_brush_close(int32 handle)
//
// int32 kp_cutout_draft_preview(int32 handle, const char* json, uint32 length, const uint8* masks, uint32 masksLength)
//   json: as for render, plus "drafts": [colour operations]. Result: uint32 little-endian share in whole
//   percent, then width × height bytes: 255 where a pixel still visible in the render (alpha ≥ 16)
//   would be removed (keep < 128) by at least one draft, else 0.
#include <map>
#include <memory>
#include <span>
#include <string>

#include "engine/core/checked.h"
#include "engine/core/error.h"
#include "engine/cutout/border_colour.h"
#include "engine/cutout/cut_render.h"
#include "engine/cutout/enhance.h"
#include "engine/cutout/flat_art.h"
#include "engine/cutout/live_brush.h"
#include "engine/cutout/matte_refine.h"
#include "engine/cutout/recipe_json.h"
#include "engine/wasm/boundary.h"

namespace {

constexpr const char* kBadRecipe = "Receita de recorte inválida.";

kp::RasterView packedView(const uint8_t* rgba, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || rgba == nullptr) throw kp::UserError("Tamanho de imagem inválido.");
  return {std::span<const uint8_t>(rgba, static_cast<size_t>(kp::Raster::byteSize(width, height))), width, height,
          int64_t{width} * 4};
}

kp::Raster copyOf(kp::RasterView v) {
  kp::Raster r(v.width, v.height);
  std::copy(v.bytes.begin(), v.bytes.end(), r.pixels.begin());
  return r;
}

struct Slot {
  kp::Raster picture, full;
  std::unique_ptr<kp::CutRenderer> renderer;
};

std::map<int32_t, Slot>& slots() {
  static std::map<int32_t, Slot> s;
  return s;
}

kp::CutRenderer& rendererOf(int32_t handle) {
  const auto it = slots().find(handle);
  if (it == slots().end()) throw kp::UserError("Imagem do recorte não encontrada.");
  return *it->second.renderer;
}

struct RenderCall {
  kp::JsonValue root;
  kp::CutRecipe recipe;
  kp::RenderKeys keys;
};

RenderCall readCall(const char* json, uint32_t length, const uint8_t* masks, uint32_t masksLength) {
  RenderCall c;
  c.root = kp::parseJson({json, length}, kBadRecipe, {.maxBytes = 16 << 20, .maxDepth = 10});
  const kp::JsonValue* recipe = c.root.find("recipe");
  if (!recipe) throw kp::UserError(kBadRecipe);
  const auto ai = kp::sliceAiMasks(*recipe, {masks, masks ? masksLength : 0});
  c.recipe = kp::readCutRecipe(*recipe, ai);
  if (const kp::JsonValue* k = c.root.find("maskKey"); k && k->isString()) c.keys.mask = k->string;
  if (const kp::JsonValue* k = c.root.find("refinedKey"); k && k->isString()) c.keys.refined = k->string;
  return c;
}

}  // namespace

KP_EXPORT int32_t kp_cutout_border_colour(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] { kp::wasm::setResult(kp::borderColourJson(kp::detectBorderColour(packedView(rgba, width, height)))); });
}

KP_EXPORT int32_t kp_cutout_flat_cut(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    const kp::Raster thumb = kp::flatArtThumbnail(packedView(rgba, width, height));
    const bool flat = kp::isFlatArt(thumb.view());
    const auto cut = flat ? kp::flatCut(thumb.view()) : std::nullopt;
    std::string out;
    {
      kp::JsonObjectWriter o(out);
      o.flag("flat", flat);
      if (cut) {
        kp::JsonObjectWriter c(o.key("cut"));
        kp::appendColourOpJson(c.key("op"), cut->op);
        c.num("removedShare", cut->removedShare);
      } else {
        o.null("cut");
      }
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_cutout_enhance(const uint8_t* rgba, int32_t width, int32_t height, const char* json, uint32_t length) {
  return kp::wasm::guarded([&] {
    const kp::CutRecipe settings = kp::parseCutRecipe("{\"enhance\":" + std::string(json, length) + "}");
    const kp::Raster out = kp::enhancePicture(packedView(rgba, width, height), settings.enhance.value_or(kp::EnhanceSettings{}));
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(out.pixels.data()), out.pixels.size()));
  });
}

KP_EXPORT int32_t kp_cutout_matte(const uint8_t* rgba, int32_t width, int32_t height, const char* json, uint32_t length,
                                  const uint8_t* mask, uint32_t maskLength) {
  return kp::wasm::guarded([&] {
    const RenderCall c = readCall(json, length, mask, maskLength);
    if (c.recipe.ops.size() != 1 || !std::holds_alternative<kp::AiOp>(c.recipe.ops[0])) throw kp::UserError(kBadRecipe);
    const kp::JsonValue* frame = c.root.find("frame");
    const kp::MatteResult m = kp::matteOf(std::get<kp::AiOp>(c.recipe.ops[0]), packedView(rgba, width, height),
                                          frame ? kp::readNormRect(*frame) : kp::NormRect{}, c.recipe.refine.strength);
    const uint32_t n = m.patch ? static_cast<uint32_t>(m.patch->band.size()) : 0;
    std::string out;
    out.reserve(20 + m.alpha.size() + 7 * size_t{n});
    auto put32 = [&](uint64_t v) {
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 255));
    };
    put32(static_cast<uint64_t>(m.stats.bandPixels)), put32(static_cast<uint64_t>(m.stats.refined));
    put32(static_cast<uint64_t>(m.stats.confident)), put32(m.stats.fallback ? 1 : 0), put32(n);
    out.append(reinterpret_cast<const char*>(m.alpha.data()), m.alpha.size());
    if (m.patch) {
      for (const uint32_t i : m.patch->band) put32(i);
      out.append(reinterpret_cast<const char*>(m.patch->rgb.data()), m.patch->rgb.size());
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_cutout_open(const uint8_t* rgba, int32_t width, int32_t height, const char* frameJson,
                                 uint32_t frameLength, const uint8_t* fullRgba, int32_t fullWidth, int32_t fullHeight) {
  return kp::wasm::guarded([&] {
    static int32_t next = 0;
    Slot s{copyOf(packedView(rgba, width, height)), fullRgba ? copyOf(packedView(fullRgba, fullWidth, fullHeight)) : kp::Raster{}, {}};
    const kp::NormRect frame = frameLength ? kp::parseNormRect({frameJson, frameLength}) : kp::NormRect{};
    const int32_t handle = ++next;
    Slot& kept = slots()[handle] = std::move(s);
    kept.renderer = std::make_unique<kp::CutRenderer>(kp::CutPicture{
        kept.picture.view(), frame, kept.full.width ? std::optional(kept.full.view()) : std::nullopt});
    kp::wasm::setResult("{\"handle\":" + std::to_string(handle) + "}");
  });
}

KP_EXPORT int32_t kp_cutout_close(int32_t handle) {
  return kp::wasm::guarded([&] { slots().erase(handle); });
}

KP_EXPORT int32_t kp_cutout_render(int32_t handle, const char* json, uint32_t length, const uint8_t* masks,
                                   uint32_t masksLength) {
  return kp::wasm::guarded([&] {
    kp::CutRenderer& r = rendererOf(handle);
    const RenderCall c = readCall(json, length, masks, masksLength);
    const auto alpha = r.renderAlpha(c.recipe, c.keys);
    const kp::Raster rgba = r.renderRgba(c.recipe, alpha);
    const kp::JsonValue* withAlpha = c.root.find("withAlpha");
    if (!withAlpha || !withAlpha->isBoolean() || !withAlpha->boolean) {
      kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(rgba.pixels.data()), rgba.pixels.size()));
      return;
    }
    std::string out;
    out.reserve(rgba.pixels.size() + alpha.size());
    out.append(reinterpret_cast<const char*>(rgba.pixels.data()), rgba.pixels.size());
    out.append(reinterpret_cast<const char*>(alpha.data()), alpha.size());
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_cutout_render_rects(int32_t handle, const char* json, uint32_t length, const uint8_t* masks,
                                         uint32_t masksLength, const int32_t* rects, uint32_t count) {
  return kp::wasm::guarded([&] {
    kp::CutRenderer& r = rendererOf(handle);
    const RenderCall c = readCall(json, length, masks, masksLength);
    const int32_t w = r.picture().rgba.width, h = r.picture().rgba.height;
    std::vector<kp::PixelRect> list;
    int64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const kp::PixelRect q{rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]};
      if (q.x < 0 || q.y < 0 || q.w < 1 || q.h < 1 || q.x + q.w > w || q.y + q.h > h) throw kp::UserError("Área do recorte inválida.");
      list.push_back(q);
      bytes += int64_t{q.w} * q.h * 4;
    }
    const auto alpha = r.renderAlpha(c.recipe, c.keys);
    std::string out(static_cast<size_t>(bytes), '\0');
    size_t at = 0;
    for (const kp::PixelRect& q : list) {
      r.renderInto(c.recipe, alpha, q, reinterpret_cast<uint8_t*>(out.data() + at), int64_t{q.w} * 4);
      at += static_cast<size_t>(int64_t{q.w} * q.h * 4);
    }
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_cutout_draft_preview(int32_t handle, const char* json, uint32_t length, const uint8_t* masks,
                                          uint32_t masksLength) {
  return kp::wasm::guarded([&] {
    kp::CutRenderer& r = rendererOf(handle);
    const RenderCall c = readCall(json, length, masks, masksLength);
    const auto alpha = r.renderAlpha(c.recipe, c.keys);
    std::string out(4 + alpha.size(), '\0');
    const kp::JsonValue* drafts = c.root.find("drafts");
    if (drafts && drafts->type == kp::JsonValue::Type::array)
      for (const kp::JsonValue& d : drafts->items) {
        const auto keep = r.keepMask(kp::readColourOp(d), c.recipe);
        for (size_t i = 0; i < alpha.size(); ++i)
          if (alpha[i] >= 16 && keep[i] < 128) out[4 + i] = static_cast<char>(255);
      }
    int64_t marked = 0;
    for (size_t i = 0; i < alpha.size(); ++i) marked += out[4 + i] != 0;
    const auto share = static_cast<uint32_t>(alpha.empty() ? 0 : kp::roundHalfUp(100.0 * marked / alpha.size()));
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((share >> (8 * k)) & 255);
    kp::wasm::setResult(std::move(out));
  });
}

namespace {

std::map<int32_t, std::unique_ptr<kp::LiveBrush>>& brushes() {
  static std::map<int32_t, std::unique_ptr<kp::LiveBrush>> b;
  return b;
}

kp::LiveBrush& brushOf(int32_t handle) {
  const auto it = brushes().find(handle);
  if (it == brushes().end()) throw kp::UserError("Pincel não encontrado.");
  return *it->second;
}

// A rectangle (4 little-endian int32) followed by byte blocks, as the brush's results are sent.
std::string rectAnd(kp::PixelRect r, std::initializer_list<std::span<const uint8_t>> blocks) {
  std::string out;
  for (const int32_t v : {r.x, r.y, r.w, r.h})
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 255));
  for (const auto b : blocks) out.append(reinterpret_cast<const char*>(b.data()), b.size());
  return out;
}

}  // namespace

KP_EXPORT int32_t kp_brush_open(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    static int32_t next = 0;
    const kp::RasterView v = packedView(rgba, width, height);
    std::vector<uint8_t> own(static_cast<size_t>(int64_t{width} * height));
    for (size_t i = 0; i < own.size(); ++i) own[i] = v.bytes[4 * i + 3];
    const int32_t handle = ++next;
    brushes()[handle] = std::make_unique<kp::LiveBrush>(std::move(own), width, height);
    const int32_t reach = kp::edgeColourReach(kp::scaleUnit(width, height, {}), kp::colourCell(width, height));
    kp::wasm::setResult("{\"handle\":" + std::to_string(handle) + ",\"reach\":" + std::to_string(reach) + "}");
  });
}

KP_EXPORT int32_t kp_brush_reset(int32_t handle, const uint8_t* alpha, uint32_t length) {
  return kp::wasm::guarded([&] { brushOf(handle).reset({alpha, length}); });
}

KP_EXPORT int32_t kp_brush_paint(int32_t handle, int32_t mode, double size, double hardness, double opacity,
                                 const double* pts, uint32_t count, uint32_t from) {
  return kp::wasm::guarded([&] {
    kp::LiveBrush& b = brushOf(handle);
    if (count % 2 || (count && !pts)) throw kp::UserError("Traço do pincel inválido.");
    const kp::BrushStroke s{mode == 1 ? kp::StrokeMode::restore : kp::StrokeMode::erase, size, hardness, opacity,
                            std::vector<double>(pts, pts + count)};
    const kp::PixelRect r = b.paint(s, from);
    const auto bytes = r.w > 0 ? kp::copyRect(b.alpha(), b.width(), r) : std::vector<uint8_t>{};
    kp::wasm::setResult(rectAnd(r, {bytes}));
  });
}

KP_EXPORT int32_t kp_brush_finish(int32_t handle) {
  return kp::wasm::guarded([&] {
    const kp::LiveBrush::Finished f = brushOf(handle).finish();
    kp::wasm::setResult(rectAnd(f.rect, {f.before, f.after}));
  });
}

KP_EXPORT int32_t kp_brush_write(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes) {
  return kp::wasm::guarded([&] {
    const kp::PixelRect r{x, y, w, h};
    brushOf(handle).write(r, {bytes, bytes ? static_cast<size_t>(std::max(0, w) * int64_t{std::max(0, h)}) : 0});
  });
}

KP_EXPORT int32_t kp_brush_close(int32_t handle) {
  return kp::wasm::guarded([&] { brushes().erase(handle); });
}
