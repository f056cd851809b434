// Generated print-art images shared by the encoder tests and benchmarks: flat shapes on
// transparency, a halftone-like dot field, a photo-like gradient with noise. Deterministic (a
// fixed-seed generator), identical in the native and wasm builds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kp::testimg {

// Small, fast 32-bit generator (Mulberry32).
struct Rng {
  uint32_t state;
  uint32_t next() {
    uint32_t z = (state += 0x6D2B79F5u);
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
  }
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
};

enum class Kind { flatLogo, dots, photo, noise };

// Rows [y0, y0 + rows) of a width × height RGBA image of `kind`, 4 bytes per pixel, packed.
inline void fillRgba(Kind kind, int32_t width, int32_t height, int32_t y0, int32_t rows, uint8_t* out) {
  for (int32_t y = y0; y < y0 + rows; ++y) {
    Rng noise{static_cast<uint32_t>(y) * 2654435761u + 7};  // per row: bands give the same pixels
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = out + (int64_t(y - y0) * width + x) * 4;
      const int64_t cx = x - width / 2, cy = y - height / 2, r = std::min(width, height) / 3;
      switch (kind) {
        case Kind::flatLogo: {
          const bool disc = cx * cx + cy * cy < r * r;
          const bool bar = (y / (height / 16 + 1)) % 3 == 0 && x > width / 8 && x < width * 7 / 8;
          const bool ring = disc && cx * cx + cy * cy > (r * 4 / 5) * (r * 4 / 5);
          const uint8_t c[4] = {uint8_t(ring ? 250 : disc ? 20 : 200), uint8_t(ring ? 200 : disc ? 90 : 30),
                                uint8_t(ring ? 10 : disc ? 160 : 40), uint8_t(disc || bar ? 255 : 0)};
          for (int k = 0; k < 4; ++k) px[k] = (disc || bar) ? c[k] : 0;
          break;
        }
        case Kind::dots: {
          // A 45° screen of round dots whose size follows a slow gradient, 1-pixel anti-aliasing.
          const int32_t cell = 12;
          const int32_t u = (x + y) % cell, v = ((x - y) % cell + cell) % cell;
          const int32_t du = u - cell / 2, dv = v - cell / 2;
          const int32_t radius = 1 + (x * 5) / std::max(1, width);
          const int32_t d2 = du * du + dv * dv;
          const uint8_t a = d2 <= radius * radius ? 255 : d2 <= (radius + 1) * (radius + 1) ? 128 : 0;
          px[0] = a ? 30 : 0;
          px[1] = a ? 30 : 0;
          px[2] = a ? 35 : 0;
          px[3] = a;
          break;
        }
        case Kind::photo: {
          const uint32_t n = noise.next();
          px[0] = uint8_t((x * 255) / std::max(1, width) + (n & 7));
          px[1] = uint8_t((y * 255) / std::max(1, height) + ((n >> 3) & 7));
          px[2] = uint8_t(((x + y) * 127) / std::max(1, width + height) + 64 + ((n >> 6) & 15));
          px[3] = 255;
          break;
        }
        case Kind::noise: {
          const uint32_t n = noise.next();
          for (int k = 0; k < 4; ++k) px[k] = uint8_t(n >> (8 * k));
          break;
        }
      }
    }
  }
}

inline std::vector<uint8_t> rgba(Kind kind, int32_t width, int32_t height) {
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  fillRgba(kind, width, height, 0, height, out.data());
  return out;
}

}  // namespace kp::testimg
