// Embedded colour profiles of image files and their conversion to sRGB with Little CMS, so every
// command works on sRGB as the studio's colour-managed decoder gives it: PNG iCCP, JPEG APP2
// (ICC_PROFILE, in as many markers as it spans) and WebP ICCP. A profile Little CMS cannot read, or
// one whose colour space does not fit the pixels (an RGB profile on a CMYK JPEG), is ignored, as a
// browser ignores it; the pixels are then taken as sRGB.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/imaging/image_header.h"

namespace kp::cli {

// The profile embedded in the file, or empty.
[[nodiscard]] std::vector<uint8_t> embeddedProfile(std::span<const uint8_t> file, ImageFormat format);

// The pixel layouts converted, 8 bits a channel: RGB, RGBA (alpha copied), and CMYK (plain, or
// inverted as Adobe's JPEGs store it) into opaque RGBA. Grey pixels keep their values.
enum class ProfiledPixels : uint8_t { rgb, rgba, cmyk, cmykInverted };

// One conversion from a profile to sRGB for one layout.
class ToSrgb {
 public:
  // None when the profile is empty, unreadable or of another colour space than the layout.
  [[nodiscard]] static std::unique_ptr<ToSrgb> make(std::span<const uint8_t> profile, ProfiledPixels layout);
  ~ToSrgb();
  ToSrgb(const ToSrgb&) = delete;
  ToSrgb& operator=(const ToSrgb&) = delete;
  // Converts `count` pixels; in and out may be the same memory when the layouts have equal size.
  void apply(const uint8_t* in, uint8_t* out, int64_t count) const;

 private:
  explicit ToSrgb(void* transform) : transform_(transform) {}
  void* transform_;
};

}  // namespace kp::cli
