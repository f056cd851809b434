// Whether an image file is whole before it is decoded. Decoders are lenient with damaged files (a
// PNG without image data, a JPEG cut in the middle of its scan come out blank or half grey), so the
// studio and the command line apply one rule first: the chunk or marker structure reaches the
// format's end (PNG IEND after image data, JPEG end-of-image marker, GIF trailer, WebP RIFF size),
// and the compressed data could possibly hold the declared size. That bound uses the most any
// encoder can pack: deflate stores at most 1032 bytes in one (PNG); a Huffman-coded JPEG spends at
// least one bit per 8 × 8 block of its first scan (counted here per 16 × 16 pixels, for subsampled
// layouts). WebP, GIF and arithmetic-coded JPEGs can pack a flat image in almost nothing: they get
// the structure rule only. Pixels are not checked.
#pragma once
#include <cstdint>
#include <span>

#include "engine/imaging/image_header.h"

namespace kp {

[[nodiscard]] bool fileIsWhole(const ImageHeader& header, std::span<const uint8_t> file);

// Throws UserError(kUnreadableImageMessage) when !fileIsWhole(header, file).
void checkWholeFile(const ImageHeader& header, std::span<const uint8_t> file);

}  // namespace kp
