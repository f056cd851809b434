#include "cli/image_file.h"

#include "cli/args.h"
#include "cli/color_profile.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/core/error.h"
#include "engine/imaging/exif_orientation.h"
#include "engine/imaging/image_header.h"
#include "engine/imaging/whole_file.h"

namespace kp::cli {
namespace {

// The biggest file the command line reads: twice the gang sheet's 80 MiB, far above the studio's 40 MB.
constexpr int64_t kMaxFileBytes = int64_t{160} << 20;

[[noreturn]] void unreadable() { throw UserError(kUnreadableRasterMessage); }

// The header of a file within the decode budget that is whole (the studio's rules, in its order).
ImageHeader checkedHeader(const std::vector<uint8_t>& file) {
  ImageHeader header;
  try {
    header = readImageHeader(file);
  } catch (const UserError&) {
    unreadable();
  }
  checkDecodeBudget(header);
  if (!fileIsWhole(header, file)) unreadable();
  return header;
}

// Converts `count` pixels in place from the file's embedded profile, when it has a usable one.
void toSrgb(std::span<const uint8_t> file, const ImageHeader& header, ProfiledPixels layout, uint8_t* pixels, int64_t count) {
  if (const auto convert = ToSrgb::make(embeddedProfile(file, header.format), layout)) convert->apply(pixels, pixels, count);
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
  toSrgb(file, header, ProfiledPixels::rgba, out.pixels.data(), int64_t{out.width} * out.height);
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
  const std::vector<uint8_t> profile = embeddedProfile(file, header.format);
  const auto convert = ToSrgb::make(profile, !cmyk                    ? ProfiledPixels::rgba
                                             : cinfo.saw_Adobe_marker ? ProfiledPixels::cmykInverted
                                                                      : ProfiledPixels::cmyk);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = out.row(static_cast<int32_t>(cinfo.output_scanline));
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (convert) convert->apply(target, row, header.width);
    else if (cmyk) cmykRowToRgba(cmykRow.data(), header.width, cinfo.saw_Adobe_marker, row);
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
  toSrgb(file, header, ProfiledPixels::rgba, out.pixels.data(), int64_t{out.width} * out.height);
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

Raster decodeFile(const std::vector<uint8_t>& file, const ImageHeader& header) {
  Raster out = decode(file, header);
  // Fully transparent pixels carry no colour, as a browser canvas gives them to the studio.
  for (int64_t i = 0; i < static_cast<int64_t>(out.pixels.size()); i += 4)
    if (out.pixels[i + 3] == 0) std::memset(out.pixels.data() + i, 0, 4);
  return out;
}

// The channels a PNG is streamed in (1 grey, 3 RGB), or 0 when it is read whole: it may hold
// transparency (as the simplified reader sees the file: an alpha channel or a tRNS chunk) or is
// interlaced, whose passes need the whole image.
int32_t streamedPngChannels(const std::vector<uint8_t>& file, const ImageHeader& header) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) unreadable();
  const uint32_t format = image.format;
  const bool sized = int64_t{image.width} == header.width && int64_t{image.height} == header.height;
  png_image_free(&image);
  const uint8_t interlace = file.size() > 28 ? file[28] : 1;  // IHDR: 8 signature, 8 chunk head, 12 fields before it
  if (!sized || (format & PNG_FORMAT_FLAG_ALPHA) != 0 || interlace != 0) return 0;
  return (format & PNG_FORMAT_FLAG_COLOR) != 0 ? 3 : 1;
}

}  // namespace

// A PNG decoded a row at a time with libpng's row reader, set up as the simplified reader sets itself
// up for an 8-bit grey or RGB result: expansion of low bit depths and palettes, the file's gamma
// (16-bit samples taken as linear, 8-bit as sRGB) brought to sRGB, 16-bit samples scaled to 8, and
// the same unknown chunks skipped. A libpng error jumps back to the call that met it.
struct ImageRows::PngStream {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::vector<uint8_t>* file = nullptr;
  size_t at = 0;
  std::jmp_buf jump;
  std::vector<uint8_t> row;

  ~PngStream() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

  static void read(png_structp png, png_bytep out, size_t need) {
    auto* s = static_cast<PngStream*>(png_get_io_ptr(png));
    if (s->file->size() - s->at < need) png_error(png, "read beyond end of data");
    std::memcpy(out, s->file->data() + s->at, need);
    s->at += need;
  }

  // False when libpng failed.
  bool start(int32_t channels, int32_t width) {
    png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, this,
        [](png_structp p, png_const_charp) { std::longjmp(static_cast<PngStream*>(png_get_error_ptr(p))->jump, 1); },
        [](png_structp, png_const_charp) {});
    if (png == nullptr) return false;
    info = png_create_info_struct(png);
    if (info == nullptr) return false;
    if (setjmp(jump)) return false;
    png_set_read_fn(png, this, &PngStream::read);
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    png_set_expand(png);
    const bool sixteen = png_get_bit_depth(png, info) == 16;
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteen ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (sixteen) png_set_scale_16(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    static constexpr png_byte kChunksToProcess[] = {98,  75, 71, 68, 0, 99,  72, 82, 77, 0, 103, 65, 77, 65, 0,
                                                    105, 67, 67, 80, 0, 115, 66, 73, 84, 0, 115, 82, 71, 66, 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksToProcess, 6);
    if (png_set_interlace_handling(png) != 1) return false;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * static_cast<size_t>(channels)) return false;
    row.resize(png_get_rowbytes(png, info));
    return true;
  }

  int32_t nextRow = 0;

  bool next() {
    ++nextRow;
    if (setjmp(jump)) return false;
    png_read_row(png, row.data(), nullptr);
    return true;
  }
};

Raster readImageFile(const std::string& path) {
  const std::vector<uint8_t> file = readInputFile(path, kMaxFileBytes);
  const ImageHeader header = checkedHeader(file);
  return decodeFile(file, header);
}

// An image decoded at once. A PNG is decoded straight into memory asked for in 2 MiB pages where the
// system offers them: touching tens of megabytes for the first time one 4 KiB page at a time costs
// more than decoding them (measured here: 40 ms for 11 MB against 5 ms in large pages). A grey PNG is
// asked for as grey or grey-alpha, whose grey-to-RGB step in the reader only copies the grey; any
// other file comes from readImageFile's decoders as RGBA.
struct ImageRows::Whole {
  uint8_t* data = nullptr;
  void* mapping = nullptr;
  size_t mappingSize = 0;
  std::vector<uint8_t> pixels;

  explicit Whole(std::vector<uint8_t>&& decoded) : data(decoded.data()), pixels(std::move(decoded)) {}
  explicit Whole(size_t size) {
#ifdef __linux__
    constexpr size_t kLarge = size_t{2} << 20;
    mappingSize = (size + 2 * kLarge - 1) / kLarge * kLarge;
    mapping = ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mapping) + kLarge - 1) / kLarge * kLarge);
    (void)::madvise(aligned, size, MADV_HUGEPAGE);  // a hint: without it the pages are small
    data = aligned;
#else
    pixels.resize(size);
    data = pixels.data();
#endif
  }
  Whole(const Whole&) = delete;
  Whole& operator=(const Whole&) = delete;
  ~Whole() {
#ifdef __linux__
    if (mapping != nullptr) ::munmap(mapping, mappingSize);
#endif
  }
};

ImageRows::ImageRows(const std::string& path) {
  file_ = readInputFile(path, kMaxFileBytes);
  const ImageHeader header = checkedHeader(file_);
  width_ = header.width;
  height_ = header.height;
  if (header.format == ImageFormat::png) {
    if (const int32_t channels = streamedPngChannels(file_, header); channels != 0) {
      stream_ = std::make_unique<PngStream>();
      stream_->file = &file_;
      if (!stream_->start(channels, width_)) unreadable();
      channels_ = channels;
      if (channels == 3) rowsToSrgb_ = ToSrgb::make(embeddedProfile(file_, header.format), ProfiledPixels::rgb);
      return;
    }
    // The same reader as decodePng, asked for fewer channels when the file is grey.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file_.data(), file_.size())) unreadable();
    if (int64_t{image.width} != header.width || int64_t{image.height} != header.height) {
      png_image_free(&image);
      unreadable();
    }
    const bool grey = (image.format & PNG_FORMAT_FLAG_COLOR) == 0, alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    channels_ = grey ? (alpha ? 2 : 1) : 4;
    image.format = grey ? (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY) : PNG_FORMAT_RGBA;
    whole_ = std::make_unique<Whole>(static_cast<size_t>(checkedMul(checkedMul(width_, height_), channels_)));
    if (!png_image_finish_read(&image, nullptr, whole_->data, 0, nullptr)) unreadable();
    if (!grey) toSrgb(file_, header, ProfiledPixels::rgba, whole_->data, int64_t{width_} * height_);
  } else {
    // Decoded as readImageFile does, so a JPEG's EXIF orientation may swap the header's sides.
    Raster decoded = decodeFile(file_, header);
    width_ = decoded.width;
    height_ = decoded.height;
    whole_ = std::make_unique<Whole>(std::move(decoded.pixels));
  }
  file_ = {};
}

ImageRows::~ImageRows() = default;

int64_t ImageRows::countAlphaBelow(int32_t level) const {
  if (channels_ == 1 || channels_ == 3) return 0;
  const auto n = static_cast<size_t>(channels_);
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * n;
  const uint8_t* p = whole_->data;
  // Opaque artwork is the rule: eight bytes whose alphas are all 255 are passed over at once.
  const uint8_t colourBytes[2][8] = {{255, 0, 255, 0, 255, 0, 255, 0}, {255, 255, 255, 0, 255, 255, 255, 0}};
  uint64_t colour;
  std::memcpy(&colour, colourBytes[n == 4], 8);
  int64_t count = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word | colour) == ~uint64_t{0}) continue;
    for (size_t k = i + n - 1; k < i + 8; k += n) count += p[k] < level;
  }
  for (i += n - 1; i < size; i += n) count += p[i] < level;
  return count;
}

const uint8_t* ImageRows::row(int32_t y) {
  if (stream_) {
    if (y != stream_->nextRow) throw std::logic_error("ImageRows: rows asked for out of order");
    if (!stream_->next()) unreadable();
    if (rowsToSrgb_) rowsToSrgb_->apply(stream_->row.data(), stream_->row.data(), width_);
    return stream_->row.data();
  }
  uint8_t* p = whole_->data + int64_t{y} * width_ * channels_;
  // Fully transparent pixels carry no colour, as readImageFile gives them.
  if (channels_ == 2 || channels_ == 4)
    for (int64_t i = 0; i < int64_t{width_} * channels_; i += channels_)
      if (p[i + channels_ - 1] == 0) std::memset(p + i, 0, static_cast<size_t>(channels_ - 1));
  return p;
}

}  // namespace kp::cli
