// Dimensions of an image file read from its first bytes, before anything is decoded: PNG (IHDR),
// JPEG (markers walked to the first SOFn), WebP (VP8, VP8L, VP8X) and GIF (logical screen grown to
// the first image descriptor, as browsers show it). Every length is checked against the bytes present;
// a header that lies about its sizes or stops short of the whole file is refused.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kp {

// A native-size decode lives three times in the web process before reduction: the browser's decoded
// bitmap, the ImageData read back from it and the copy in the engine's module memory, 4 bytes per pixel
// each (the reduction itself streams through row buffers). At 100 megapixels that is a 1.2 GB peak,
// the most a web process of the 8 GB machines the studio targets can take, and the module's 400 MB
// copy stays well inside the 4 GiB of wasm32. Cameras and phones up to 100 MP fit; a flat
// 30000 × 30000 PNG (tiny on disk, 3.6 GB decoded) does not.
inline constexpr int64_t kMaxDecodePixels = 100'000'000;

inline constexpr const char* kUnreadableImageMessage =
    "Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG.";

enum class ImageFormat { png, jpeg, webp, gif };

struct ImageHeader {
  ImageFormat format = ImageFormat::png;
  int32_t width = 0, height = 0;  // pixels, both at least 1
  bool operator==(const ImageHeader&) const = default;
};

// The result of looking at a prefix of a file: the header, or how many leading bytes are needed to find
// it (a JPEG's metadata segments can run past any fixed prefix).
struct HeaderProbe {
  std::optional<ImageHeader> header;
  int64_t needBytes = 0;  // > 0 when `header` is empty: read this many bytes (<= fileSize) and probe again
};

// `prefix` holds the first bytes of a file of `fileSize` bytes. Throws UserError(kUnreadableImageMessage)
// for an unknown format or a header that is malformed or truncated within the file.
[[nodiscard]] HeaderProbe probeImageHeader(std::span<const uint8_t> prefix, int64_t fileSize);

// The header of a whole file in memory (throws as above).
[[nodiscard]] ImageHeader readImageHeader(std::span<const uint8_t> file);

// Throws UserError("Imagem grande demais: {w} × {h} px. O limite é de 100 megapixels.") above kMaxDecodePixels.
void checkDecodeBudget(const ImageHeader& header);

[[nodiscard]] const char* formatName(ImageFormat format);  // "png", "jpeg", "webp", "gif"

}  // namespace kp
