// Decoding of image files for the command line: PNG, JPEG, WebP and GIF (first frame) into RGBA,
// 8 bits per channel, unpremultiplied — the raster the studio gets from the browser's decoder (fully
// transparent pixels are transparent black, as a canvas gives them; a JPEG's EXIF orientation applied;
// an embedded RGB or CMYK colour profile converted to sRGB, as the studio's decoder does).
// The header's dimensions are checked against kMaxDecodePixels before any pixel is decoded, so a small
// file that would expand to gigabytes is refused at once. Errors are `kp::UserError` in Portuguese.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/color_profile.h"
#include "engine/core/raster.h"

namespace kp::cli {

// The studio's message for a file that is no image it opens, without SVG: these commands take none.
inline constexpr const char* kUnreadableRasterMessage = "Não foi possível abrir esta imagem. Use PNG, JPG, WebP ou GIF.";

[[nodiscard]] Raster readImageFile(const std::string& path);

// An image file read a row at a time, top to bottom, in as few 8-bit channels as hold its pixels:
// 1 grey g = (g, g, g, 255), 2 grey and alpha (g, a) = (g, g, g, a), 3 RGB (r, g, b, 255), 4 RGBA —
// exactly readImageFile's pixels. A PNG that cannot hold transparency (no alpha channel, no tRNS
// chunk) and is not interlaced is decoded row by row as the rows are asked for, set up with the very
// calls of the libpng reader behind readImageFile, so the whole image is never in memory; any other
// file is decoded whole at once (a grey PNG as grey or grey-alpha, the rest as RGBA).
class ImageRows {
 public:
  explicit ImageRows(const std::string& path);  // throws UserError as readImageFile does
  ImageRows(const ImageRows&) = delete;
  ImageRows& operator=(const ImageRows&) = delete;
  ~ImageRows();

  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  [[nodiscard]] int32_t channels() const { return channels_; }
  // Pixels whose alpha is below `level` (0 for an image without alpha, which is not read for it).
  [[nodiscard]] int64_t countAlphaBelow(int32_t level) const;
  // Row y, width * channels samples, readable until the next call. Rows are asked for in order, each
  // once. Throws UserError (kUnreadableRasterMessage) when a damaged file fails to decode there.
  [[nodiscard]] const uint8_t* row(int32_t y);

 private:
  struct PngStream;
  struct Whole;
  int32_t width_ = 0, height_ = 0, channels_ = 4;
  std::vector<uint8_t> file_;  // the file's bytes, while rows are decoded from them
  std::unique_ptr<PngStream> stream_;
  std::unique_ptr<Whole> whole_;  // the image, when decoded at once
  std::unique_ptr<ToSrgb> rowsToSrgb_;  // a streamed RGB PNG's embedded profile, applied row by row
};

}  // namespace kp::cli
