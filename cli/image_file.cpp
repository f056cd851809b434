#include "cli/image_file.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/imaging/exif_orientation.h"
#include "engine/imaging/image_header.h"

namespace kp::cli {
namespace {

// The biggest file the command line reads: twice the gang sheet's 80 MiB, far above the studio's 40 MB.
constexpr int64_t kMaxFileBytes = int64_t{160} << 20;

[[noreturn]] void unreadable() { throw UserError(kUnreadableImageMessage); }

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw UserError("Não foi possível ler o arquivo \"" + path + "\".");
  const std::streamoff size = in.tellg();
  if (size > kMaxFileBytes) throw UserError("Arquivo grande demais: \"" + path + "\" passa de 160 MB.");
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw UserError("Não foi possível ler o arquivo \"" + path + "\".");
  return bytes;
}

// libpng's simplified reader: 16-bit, palette, grey and tRNS all come out as 8-bit RGBA.
Raster decodePng(const std::vector<uint8_t>& file, const ImageHeader& header) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) unreadable();
  image.format = PNG_FORMAT_RGBA;
  if (int64_t{image.width} != header.width || int64_t{image.height} != header.height) {
    png_image_free(&image);
    unreadable();
  }
  Raster out(header.width, header.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) unreadable();
  return out;
}

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Adobe's CMYK JPEGs store inverted inks; others store plain ones. Either way white paper is 255.
void cmykRowToRgba(const uint8_t* cmyk, int32_t width, bool inverted, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, out += 4) {
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const int ink = inverted ? cmyk[c] : 255 - cmyk[c];
      out[c] = static_cast<uint8_t>((ink * k + 127) / 255);
    }
    out[3] = 255;
  }
}

Raster decodeJpeg(const std::vector<uint8_t>& file, const ImageHeader& header) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); };
  errors.mgr.output_message = [](j_common_ptr) {};  // warnings (extraneous bytes…) are not failures
  Raster out;
  std::vector<uint8_t> cmykRow;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    unreadable();
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (int64_t{cinfo.output_width} != header.width || int64_t{cinfo.output_height} != header.height) {
    jpeg_destroy_decompress(&cinfo);
    unreadable();
  }
  out = Raster(header.width, header.height);
  if (cmyk) cmykRow.resize(static_cast<size_t>(header.width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = out.row(static_cast<int32_t>(cinfo.output_scanline));
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) cmykRowToRgba(cmykRow.data(), header.width, cinfo.saw_Adobe_marker, row);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  const int32_t orientation = jpegOrientation(file);
  return orientation == 1 ? std::move(out) : applyOrientation(out.view(), orientation);
}

// The first frame, also of an animation, on its canvas.
Raster decodeWebp(const std::vector<uint8_t>& file, const ImageHeader& header) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) unreadable();
  options.color_mode = MODE_RGBA;
  const WebPData data{file.data(), file.size()};
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                             &WebPAnimDecoderDelete);
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) unreadable();
  if (int64_t{info.canvas_width} != header.width || int64_t{info.canvas_height} != header.height) unreadable();
  uint8_t* pixels = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) unreadable();
  Raster out(header.width, header.height);
  std::memcpy(out.pixels.data(), pixels, out.pixels.size());
  return out;
}

struct GifInput {
  const std::vector<uint8_t>* file;
  size_t at = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* to, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), in->file->size() - in->at);
  std::memcpy(to, in->file->data() + in->at, count);
  in->at += count;
  return static_cast<int>(count);
}

// The first frame on a transparent canvas of the header's size (the logical screen grown to the frame),
// with the transparent colour of the graphic control extension that precedes it.
Raster decodeGif(const std::vector<uint8_t>& file, const ImageHeader& header) {
  GifInput input{&file};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&input, readGifBytes, &error),
                                                           [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (!gif) unreadable();
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) unreadable();
    if (record == TERMINATE_RECORD_TYPE) unreadable();
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) unreadable();
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) unreadable();
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) unreadable();
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width < 1 || d.Height < 1 || d.Left + d.Width > header.width || d.Top + d.Height > header.height)
      unreadable();
    Raster out(header.width, header.height);
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // Interlaced frames arrive in four passes of rows: every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass) {
      for (int y = d.Interlace ? starts[pass] : 0; y < d.Height; y += d.Interlace ? steps[pass] : 1) {
        if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) unreadable();
        uint8_t* o = out.pixel(d.Left, d.Top + y);
        for (int x = 0; x < d.Width; ++x, o += 4) {
          const int index = line[static_cast<size_t>(x)];
          if (index == transparent || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          o[0] = c.Red, o[1] = c.Green, o[2] = c.Blue, o[3] = 255;
        }
      }
    }
    return out;
  }
}

Raster decode(const std::vector<uint8_t>& file, const ImageHeader& header) {
  switch (header.format) {
    case ImageFormat::png: return decodePng(file, header);
    case ImageFormat::jpeg: return decodeJpeg(file, header);
    case ImageFormat::webp: return decodeWebp(file, header);
    case ImageFormat::gif: return decodeGif(file, header);
  }
  unreadable();
}

}  // namespace

Raster readImageFile(const std::string& path) {
  const std::vector<uint8_t> file = readAll(path);
  const ImageHeader header = readImageHeader(file);
  checkDecodeBudget(header);
  Raster out = decode(file, header);
  // Fully transparent pixels carry no colour, as a browser canvas gives them to the studio.
  for (int64_t i = 0; i < static_cast<int64_t>(out.pixels.size()); i += 4)
    if (out.pixels[i + 3] == 0) std::memset(out.pixels.data() + i, 0, 4);
  return out;
}

}  // namespace kp::cli
