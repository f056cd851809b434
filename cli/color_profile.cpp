/*
 * Pulls an embedded ICC profile out of PNG, JPEG or WebP bytes and turns it into a little-cms
 * transform to sRGB. embeddedProfile dispatches on the format and returns empty bytes when there
 * is no profile or the container is malformed; GIF always gives none. ToSrgb::make pairs an RGB
 * profile with RGB or RGBA pixels and a CMYK profile with CMYK pixels, and returns null on any
 * mismatch or failure. The object owns the transform, which apply runs in chunks and the
 * destructor deletes.
 */
#include "cli/color_profile.h"

#include <jpeglib.h>
#include <lcms2.h>
#include <zlib.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kp::cli {
namespace {

std::vector<uint8_t> pngProfile(std::span<const uint8_t> file) {
  // The chunks before the first IDAT, where iCCP lies: a name, 0, the method 0, a zlib stream.
  size_t at = 8;
  while (at + 12 <= file.size()) {
    // Chunk lengths are big-endian.
    const uint32_t length = (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) | (uint32_t{file[at + 2]} << 8) | file[at + 3];
    // Compares against what remains after the framing, which cannot underflow because the loop
    // requires at + 12 <= size, so a forged length never reads past the end.
    if (length > file.size() - at - 12) return {};
    const uint8_t* type = file.data() + at + 4;
    // iCCP must come before the image data, so reaching IDAT means there is none.
    if (std::memcmp(type, "IDAT", 4) == 0) return {};
    if (std::memcmp(type, "iCCP", 4) == 0) {
      const uint8_t* data = type + 4;
      // The name search is bounded by the chunk and by 80 bytes.
      const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(data, 0, std::min<size_t>(length, 80)));
      // The name needs its terminator and a compression byte after it, and that byte must be 0.
      if (nameEnd == nullptr || nameEnd + 2 > data + length || nameEnd[1] != 0) return {};
      const uint8_t* z = nameEnd + 2;
      const size_t zSize = static_cast<size_t>(data + length - z);
      // Profiles are kilobytes, LUT-based ones up to a few megabytes; a larger one is ignored.
      std::vector<uint8_t> out(size_t{4} << 20);
      // uncompress reads the capacity from outSize and writes back the real length; a profile over
      // 4 MiB fails and nothing is returned.
      uLongf outSize = static_cast<uLongf>(out.size());
      if (uncompress(out.data(), &outSize, z, static_cast<uLong>(zSize)) != Z_OK) return {};
      out.resize(outSize);
      return out;
    }
    at += 12 + length;
  }
  return {};
}

struct JpegErrors {
  // mgr comes first so that the err pointer libjpeg passes back can be cast to JpegErrors.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

std::vector<uint8_t> jpegProfile(std::span<const uint8_t> file) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.mgr);
  // Jumps back to the setjmp below instead of the default exit.
  errors.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); };
  errors.mgr.output_message = [](j_common_ptr) {};
  std::vector<uint8_t> out;
  // A nonzero setjmp return means a libjpeg error jumped here: clean up and report no profile.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return {};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  // ICC data is stored in APP2 markers, which libjpeg keeps only if asked before the header is
  // read.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  JOCTET* data = nullptr;
  unsigned int size = 0;
  if (jpeg_read_icc_profile(&cinfo, &data, &size) && data != nullptr) out.assign(data, data + size);
  // jpeg_read_icc_profile hands over a malloc'd block, which is released here.
  std::free(data);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

std::vector<uint8_t> webpProfile(std::span<const uint8_t> file) {
  const WebPData data{file.data(), file.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) return {};
  std::vector<uint8_t> out;
  WebPChunkIterator chunk;
  // Requires both the ICC flag in the header and the first ICCP chunk.
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) && WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
    out.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return out;
}

}  // namespace

std::vector<uint8_t> embeddedProfile(std::span<const uint8_t> file, ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return pngProfile(file);
    case ImageFormat::jpeg: return jpegProfile(file);
    case ImageFormat::webp: return webpProfile(file);
    case ImageFormat::gif: return {};
  }
  return {};
}

std::unique_ptr<ToSrgb> ToSrgb::make(std::span<const uint8_t> profile, ProfiledPixels layout) {
  if (profile.empty()) return nullptr;
  // Silences little-cms error logging for the whole process.
  cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
  cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (in == nullptr) return nullptr;
  const cmsColorSpaceSignature space = cmsGetColorSpace(in);
  const bool cmyk = layout == ProfiledPixels::cmyk || layout == ProfiledPixels::cmykInverted;
  // A profile whose colour space does not match the pixel layout is rejected.
  if (space != (cmyk ? cmsSigCmykData : cmsSigRgbData)) {
    cmsCloseProfile(in);
    return nullptr;
  }
  cmsUInt32Number inFormat = TYPE_RGBA_8, outFormat = TYPE_RGBA_8;
  switch (layout) {
    // Plain RGB is 3 bytes per pixel in and out; every other layout outputs RGBA.
    case ProfiledPixels::rgb: inFormat = outFormat = TYPE_RGB_8; break;
    case ProfiledPixels::rgba: break;
    case ProfiledPixels::cmyk: inFormat = TYPE_CMYK_8; break;
    case ProfiledPixels::cmykInverted: inFormat = TYPE_CMYK_8_REV; break;
  }
  cmsHPROFILE out = cmsCreate_sRGBProfile();
  // Only RGBA input has alpha for little-cms to carry over.
  const cmsUInt32Number flags = layout == ProfiledPixels::rgba ? cmsFLAGS_COPY_ALPHA : 0;
  cmsHTRANSFORM transform = cmsCreateTransform(in, inFormat, out, outFormat, INTENT_RELATIVE_COLORIMETRIC, flags);
  // Closed right away: the transform no longer needs the profiles.
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  if (transform == nullptr) return nullptr;
  return std::unique_ptr<ToSrgb>(new ToSrgb(transform));
}

ToSrgb::~ToSrgb() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_)); }

void ToSrgb::apply(const uint8_t* in, uint8_t* out, int64_t count) const {
  auto* transform = static_cast<cmsHTRANSFORM>(transform_);
  // Bytes per pixel are bytes per channel × (channels + extra): TYPE_RGBA_8 gives 1 × (3 + 1) = 4.
  const auto bytesOf = [](cmsUInt32Number format) { return int64_t{T_BYTES(format)} * (T_CHANNELS(format) + T_EXTRA(format)); };
  const int64_t inBytes = bytesOf(cmsGetTransformInputFormat(transform)), outBytes = bytesOf(cmsGetTransformOutputFormat(transform));
  constexpr int64_t kChunk = int64_t{1} << 20;  // cmsDoTransform counts pixels in 32 bits
  for (int64_t done = 0; done < count; done += kChunk) {
    // Chunks of at most 2^20 pixels keep each count within 32 bits; 2.5 Mi pixels run as 1 Mi, 1
    // Mi, then 0.5 Mi.
    const int64_t n = std::min(kChunk, count - done);
    cmsDoTransform(transform, in + done * inBytes, out + done * outBytes, static_cast<cmsUInt32Number>(n));
  }
  // CMYK has no alpha to copy: the RGBA it becomes is opaque.
  if (T_COLORSPACE(cmsGetTransformInputFormat(transform)) == PT_CMYK)
    for (int64_t i = 0; i < count; ++i) out[4 * i + 3] = 255;
}

}  // namespace kp::cli
