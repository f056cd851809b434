// Exports of engine.wasm for the shirt mockup (the "camiseta" worker, or the page when it cannot
// start). Conventions as in image.cpp: int32 status, results in the result buffer, Portuguese line
// in kp_error_message() on failure; input buffers stay the caller's. Pixels are RGBA, unpremultiplied,
// rows packed.
//
// int32 kp_mockup_fabric()
//   The simulated shirt's fabric. Result: int32 width, int32 height (little-endian), then the shadow
//   map and the light map, width × height bytes each.
//
// int32 kp_mockup_shade_photo(const uint8* rgba, int32 width, int32 height)
//   Result: the shadow map then the light map, width × height bytes each.
//
// int32 kp_mockup_shade_luminance(const uint8* rgba, int32 width, int32 height, double ref)
//   A grey file (red channel) with reference grey `ref` (0.3–0.95). Result: shadow, light and detail
//   maps, width × height bytes each.
//
// int32 kp_mockup_tissue(const uint8* rgba, int32 width, int32 height)
//   Result: the tissue values then its alpha, width × height bytes each.
//
// int32 kp_mockup_recolor(const uint8* tissue, int32 width, int32 height, int32 rgb)
//   tissue: values then alpha as kp_mockup_tissue gives them; rgb = 0xRRGGBB. Result: RGBA pixels.
//
// int32 kp_mockup_render_png(int32 rgb, int32 widthPx, int32 standardFrame)
//   The simulated shirt alone (transparent around it) in colour 0xRRGGBB, a picture of the world
//   widthPx wide (200–6000); standardFrame != 0 places it as the standard garment images are
//   (standardGarmentFrame). Result: PNG bytes. The build makes the standard garment images with it.
#include <span>
#include <string>

#include "engine/core/checked.h"
#include "engine/encode/png_writer.h"
#include "engine/mockup/fabric.h"
#include "engine/mockup/garment_shading.h"
#include "engine/mockup/shirt_render.h"
#include "engine/wasm/boundary.h"

namespace {

kp::RasterView viewOf(const uint8_t* rgba, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) throw kp::UserError("Imagem vazia.");
  const int64_t bytes = kp::checkedMul(kp::checkedMul(width, height), 4);
  return {{rgba, static_cast<size_t>(bytes)}, width, height, int64_t{width} * 4};
}

void appendInt(std::string& s, int32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
}

void append(std::string& s, const std::vector<uint8_t>& v) { s.append(reinterpret_cast<const char*>(v.data()), v.size()); }

}  // namespace

KP_EXPORT int32_t kp_mockup_fabric() {
  return kp::wasm::guarded([&] {
    const kp::FabricMaps f = kp::computeFabric();
    std::string out;
    out.reserve(8 + f.shadow.size() * 2);
    appendInt(out, f.w), appendInt(out, f.h);
    append(out, f.shadow), append(out, f.light);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_mockup_shade_photo(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    const kp::GarmentMaps m = kp::photoShading(viewOf(rgba, width, height));
    std::string out;
    append(out, m.shadow.v), append(out, m.light.v);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_mockup_shade_luminance(const uint8_t* rgba, int32_t width, int32_t height, double ref) {
  return kp::wasm::guarded([&] {
    const kp::GarmentMaps m = kp::luminanceShading(viewOf(rgba, width, height), ref);
    std::string out;
    append(out, m.shadow.v), append(out, m.light.v), append(out, m.detail.v);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_mockup_tissue(const uint8_t* rgba, int32_t width, int32_t height) {
  return kp::wasm::guarded([&] {
    const kp::Tissue t = kp::photoTissue(viewOf(rgba, width, height));
    std::string out;
    append(out, t.value), append(out, t.alpha);
    kp::wasm::setResult(std::move(out));
  });
}

KP_EXPORT int32_t kp_mockup_recolor(const uint8_t* tissue, int32_t width, int32_t height, int32_t rgb) {
  return kp::wasm::guarded([&] {
    if (width <= 0 || height <= 0) throw kp::UserError("Imagem vazia.");
    const size_t n = static_cast<size_t>(kp::checkedMul(width, height));
    kp::Tissue t{width, height, {tissue, tissue + n}, {tissue + n, tissue + 2 * n}};
    const kp::Rgb8 c{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    const kp::Raster r = kp::recolorTissue(t, c);
    kp::wasm::setResult(std::string(reinterpret_cast<const char*>(r.pixels.data()), r.pixels.size()));
  });
}

KP_EXPORT int32_t kp_mockup_render_png(int32_t rgb, int32_t widthPx, int32_t standardFrame) {
  return kp::wasm::guarded([&] {
    if (widthPx < 200 || widthPx > 6000) throw kp::UserError("Largura fora do permitido (200 a 6000 px).");
    const kp::Rgb8 c{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    const kp::Raster r = kp::renderSimulatedShirt(c, widthPx, kp::computeFabric(), standardFrame ? kp::standardGarmentFrame() : kp::ShirtFrame{});
    const std::vector<uint8_t> png =
        kp::encodePng({r.width, r.height, kp::PngColor::rgba, 0, 0}, {r.pixels, r.height, int64_t{r.width} * 4});
    kp::wasm::setResult(std::string(reinterpret_cast<const char*>(png.data()), png.size()));
  });
}
