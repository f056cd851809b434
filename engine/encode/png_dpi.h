// The resolution chunk of a PNG: pHYs in pixels per metre, both axes, unit metre. `setPngDpi`
// puts it in PNG bytes made elsewhere (a browser's encoder, another library), keeping every other
// chunk byte for byte and in order.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kp {

// round(dpi / 0.0254); fails ("DPI inválido para o PNG") unless 0 < dpi and the result fits the chunk.
[[nodiscard]] uint32_t pixelsPerMetre(double dpi);

// The same PNG with exactly one pHYs for `dpi`, right after IHDR (every existing pHYs dropped).
// Checks the whole chunk structure first: signature, IHDR first, every length within the bytes
// left, up to IEND (bytes after IEND are kept as they are). Anything else fails with "não é um PNG".
[[nodiscard]] std::vector<uint8_t> setPngDpi(std::span<const uint8_t> png, double dpi);

}  // namespace kp
