// Decoding of image files for the command line: PNG, JPEG, WebP and GIF (first frame) into RGBA,
// 8 bits per channel, unpremultiplied — the raster the studio gets from the browser's decoder (fully
// transparent pixels are transparent black, as a canvas gives them; a JPEG's EXIF orientation applied).
// The header's dimensions are checked against kMaxDecodePixels before any pixel is decoded, so a small
// file that would expand to gigabytes is refused at once. Errors are `kp::UserError` in Portuguese.
#pragma once
#include <string>

#include "engine/core/raster.h"

namespace kp::cli {

[[nodiscard]] Raster readImageFile(const std::string& path);

}  // namespace kp::cli
