// Embedded colour profiles converted to sRGB on reading: files made by ImageMagick with a profile
// assigned (Adobe RGB from Debian's free profiles, Display P3 built here with Little CMS), read back
// and compared with Little CMS's own conversion of their raw values.
#include "cli/color_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/image_file.h"

namespace {

namespace fs = std::filesystem;

// System profile path: haveTools requires it and the last test returns early without it, so a
// machine lacking it skips these checks instead of failing them.
const char* const kAdobeRgb = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// A directory per test process, named by its pid so parallel runs don't share files; the
// destructor removes it with everything in it, also when an ASSERT ends the test early.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("kp-color-profile-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  [[nodiscard]] std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// The file-based tests need both ImageMagick's convert on the shell's PATH and the profile file.
bool haveTools() { return std::system("command -v convert >/dev/null 2>&1") == 0 && fs::exists(kAdobeRgb); }

// Runs through the shell, so the quotes, parentheses and backslashes in the arguments are parsed
// by the shell; a non-zero exit fails the test and prints the arguments.
void convert(const std::string& args) { ASSERT_EQ(std::system(("convert " + args).c_str()), 0) << args; }

// Whole file as bytes; a path that cannot be opened gives an empty vector.
std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Display P3: the P3 primaries, D65 white and sRGB's tone curve.
void writeDisplayP3(const std::string& path) {
  // D65 white point as xy, with luminance 1.
  const cmsCIExyY white{0.3127, 0.3290, 1};
  // Red, green and blue primaries as xy.
  const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  // Little CMS parametric type 4 is Y = (aX + b)^g for X ≥ d, else cX, with g, a, b, c, d in that
  // order; these are the sRGB curve's constants.
  const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  // nullptr selects Little CMS's default context; the curve is freed only after the profile that
  // uses it is closed.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p3 = cmsCreateRGBProfile(&white, &primaries, curves);
  // A one-entry description tag, so the profile carries a name.
  cmsMLU* name = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(name, "en", "US", "Display P3");
  cmsWriteTag(p3, cmsSigProfileDescriptionTag, name);
  ASSERT_TRUE(cmsSaveProfileToFile(p3, path.c_str()));
  cmsMLUfree(name);
  cmsCloseProfile(p3);
  cmsFreeToneCurve(curve);
}

// A CMYK profile of inks that print darker than plain ones: the colour of c, m, y, k is sRGB
// (((1 − c)(1 − k))^1.5, …), sampled into a 9-point table to Lab.
int sampleCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
  // Here k is the light the K ink lets through: K at 65535 gives 0, so every channel becomes
  // black.
  const double k = 1 - in[3] / 65535.0;
  double rgb[3];
  // Each channel is ((1 − ink)(1 − K))^1.5: with no C, M or Y and K at half (k ≈ 0.5), rgb ≈
  // 0.354, darker than the 0.5 that plain inks would give.
  for (int c = 0; c < 3; ++c) rgb[c] = std::pow((1 - in[c] / 65535.0) * k, 1.5);
  cmsCIELab lab;
  // The cargo is the sRGB-to-Lab transform built in writePlainCmyk, fed doubles in 0..1.
  cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, &lab, 1);
  // V2 Lab encoding, to match the version 2.1 set on the profile.
  cmsFloat2LabEncodedV2(out, &lab);
  // A non-zero return lets Little CMS go on to the next grid node.
  return 1;
}

void writePlainCmyk(const std::string& path) {
  // The sRGB and Lab v4 profiles serve only the sampler's transform; they are closed once the
  // table is built and saved.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  // An empty profile built tag by tag: output class, CMYK device space and Lab connection space,
  // so its colour space is CMYK.
  cmsHPROFILE cmyk = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(cmyk, 2.1);
  cmsSetDeviceClass(cmyk, cmsSigOutputClass);
  cmsSetColorSpace(cmyk, cmsSigCmykData);
  cmsSetPCS(cmyk, cmsSigLabData);
  // Four inputs (C, M, Y, K) to three outputs (L, a, b).
  cmsPipeline* aToB = cmsPipelineAlloc(nullptr, 4, 3);
  // 9 points on each of 4 axes: 9^4 = 6561 nodes of 3 values each.
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  // Calls sampleCmyk once per node, with toLab as cargo.
  cmsStageSampleCLut16bit(table, sampleCmyk, toLab, 0);
  cmsPipelineInsertStage(aToB, cmsAT_BEGIN, table);
  cmsWriteTag(cmyk, cmsSigAToB0Tag, aToB);
  // D50 media white point.
  cmsWriteTag(cmyk, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  ASSERT_TRUE(cmsSaveProfileToFile(cmyk, path.c_str()));
  cmsPipelineFree(aToB);
  cmsCloseProfile(cmyk);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
}

// Little CMS's conversion of RGBA pixels from `profile` to sRGB, alpha kept.
std::vector<uint8_t> lcmsToSrgb(const std::vector<uint8_t>& profile, std::vector<uint8_t> rgba) {
  // Relative colorimetric conversion from the profile to built-in sRGB; every reader result is
  // held to this reference.
  cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE out = cmsCreate_sRGBProfile();
  // cmsFLAGS_COPY_ALPHA carries the fourth byte across, so the half-transparent corner keeps its
  // alpha.
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGBA_8, out, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
  // Converted in place; the pixel count is bytes / 4.
  cmsDoTransform(t, rgba.data(), rgba.data(), static_cast<cmsUInt32Number>(rgba.size() / 4));
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  return rgba;
}

// Largest difference of any byte, alpha included, over the shorter of the two; uint8_t operands
// promote to int, so the subtraction does not wrap.
int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST(ColourProfiles, EmbeddedProfilesAreConvertedToSrgbInEveryFormat) {
  if (!haveTools()) GTEST_SKIP() << "ImageMagick ou os perfis ICC livres não estão instalados";
  Scratch s;
  const std::string p3 = s / "p3.icc";
  // Built with Little CMS, so only the RGB profile in kAdobeRgb must be installed.
  writeDisplayP3(p3);
  // Saturated ramps, where the profiles differ most, and a half-transparent corner.
  const std::string base = s / "base.png";
  // Two gradients blended by screen give a mix of saturated colours in 48×36; the 8×8 top-left
  // region gets alpha 50%, so alpha handling is covered.
  convert("-size 48x36 gradient:'#10c020'-'#e02080' \\( -size 48x36 gradient:'#2040f0'-'#f0f000' -rotate 90 -resize 48x36! \\) "
          "-compose screen -composite -depth 8 -alpha set -region 8x8+0+0 -channel A -evaluate set 50% +region " + base);
  struct Case {
    std::string profile, file, options;
    int tolerance;
  };
  // Tolerance 0: the reader must give exactly Little CMS's values in every format.
  const Case cases[] = {
      {kAdobeRgb, "adobe.png", "", 0},          {kAdobeRgb, "adobe.jpg", "-quality 95", 0},
      {kAdobeRgb, "adobe.webp", "-define webp:lossless=true", 0}, {p3, "p3.png", "", 0},
      {p3, "p3.jpg", "-quality 95", 0},          {p3, "p3.webp", "-define webp:lossless=true", 0},
  };
  for (const Case& c : cases) {
    const std::string file = s / c.file, raw = s / ("raw-" + c.file + ".png");
    // The first -profile on an image without one assigns it without changing the pixels; the
    // options then set JPEG quality or lossless WebP.
    convert(base + " -profile " + c.profile + " " + c.options + " " + file);
    // The written file is decoded again, so JPEG loss is in both the raw and the profiled pixels
    // and only the profile differs.
    convert(file + " -strip " + raw);  // the same decoded values with no profile
    const std::vector<uint8_t> profile = bytesOf(c.profile);
    // The extracted profile must be byte for byte the installed one, in PNG, JPEG and WebP alike.
    ASSERT_EQ(kp::cli::embeddedProfile(bytesOf(file), kp::readImageHeader(bytesOf(file)).format), profile) << c.file;
    const kp::Raster rawPixels = kp::cli::readImageFile(raw);
    const std::vector<uint8_t> expected = lcmsToSrgb(profile, rawPixels.pixels);
    const kp::Raster got = kp::cli::readImageFile(file);
    // before measures how far the profile moves the colours; after measures how far the reader is
    // from Little CMS.
    const int before = maxDifference(rawPixels.pixels, expected), after = maxDifference(got.pixels, expected);
    std::printf("%-10s colour error against Little CMS: before %d, after %d\n", c.file.c_str(), before, after);
    EXPECT_GT(before, 10) << c.file;  // the fixture is one the profile changes
    EXPECT_LE(after, c.tolerance) << c.file;
  }
}

TEST(ColourProfiles, CmykJpegIsConvertedThroughItsProfile) {
  if (!haveTools()) GTEST_SKIP() << "ImageMagick ou os perfis ICC livres não estão instalados";
  Scratch s;
  const std::string profile = s / "cmyk.icc", file = s / "cmyk.jpg", reference = s / "reference.png";
  writePlainCmyk(profile);
  // The gradient is turned into CMYK inks and the darker-ink profile is embedded in the JPEG.
  convert("-size 48x36 gradient:'#10c020'-'#e02080' -colorspace CMYK -profile " + profile + " -quality 95 " + file);
  // ImageMagick's own relative conversion to sRGB, written as 8-bit RGBA so that its bytes line up
  // with the reader's RGBA output.
  convert(file + " -intent relative -profile /usr/share/color/icc/sRGB.icc -depth 8 -type TrueColorAlpha " + reference);
  convert(file + " -strip " + s / "plain.jpg");  // the same inks with no profile: plain inks
  const kp::Raster expected = kp::cli::readImageFile(reference), got = kp::cli::readImageFile(file);
  const kp::Raster plain = kp::cli::readImageFile(s / "plain.jpg");
  // Same width means same row length, so the byte comparison lines up.
  ASSERT_EQ(got.width, expected.width);
  const int before = maxDifference(plain.pixels, expected.pixels), after = maxDifference(got.pixels, expected.pixels);
  std::printf("cmyk.jpg   colour error against Little CMS: before %d, after %d\n", before, after);
  EXPECT_GT(before, 10);
  // Up to 2 of 255 is allowed, because the reference comes from a different conversion path than
  // the reader's.
  EXPECT_LE(after, 2);
}

TEST(ColourProfiles, StreamedRowsAreConvertedAsTheWholeImage) {
  if (!haveTools()) GTEST_SKIP() << "ImageMagick ou os perfis ICC livres não estão instalados";
  Scratch s;
  const std::string file = s / "opaque.png";
  // Opaque TrueColor, so the streamed rows have 3 channels.
  convert(std::string("-size 40x30 gradient:'#20d040'-'#d02090' -depth 8 -type TrueColor -profile ") + kAdobeRgb + " " + file);
  const kp::Raster whole = kp::cli::readImageFile(file);
  kp::cli::ImageRows rows(file);
  ASSERT_EQ(rows.channels(), 3);
  // Each streamed row, converted on its own, must match the whole image's RGB at every pixel.
  for (int32_t y = 0; y < rows.height(); ++y) {
    const uint8_t* p = rows.row(y);
    for (int32_t x = 0; x < rows.width(); ++x)
      for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(p[3 * x + c], whole.pixel(x, y)[c]) << x << "," << y;
  }
}

TEST(ColourProfiles, AProfileThatDoesNotFitIsIgnored) {
  // 200 bytes of 7 are not a readable profile.
  const std::vector<uint8_t> garbage(200, 7);
  EXPECT_EQ(kp::cli::ToSrgb::make(garbage, kp::cli::ProfiledPixels::rgba), nullptr);
  // An empty profile gives none too.
  EXPECT_EQ(kp::cli::ToSrgb::make({}, kp::cli::ProfiledPixels::rgb), nullptr);
  // Returns instead of skipping, so the two checks above still count on a machine without the
  // installed profile.
  if (!fs::exists(kAdobeRgb)) return;
  EXPECT_EQ(kp::cli::ToSrgb::make(bytesOf(kAdobeRgb), kp::cli::ProfiledPixels::cmyk), nullptr);  // RGB profile, CMYK pixels
  // The same profile fits RGB pixels.
  EXPECT_NE(kp::cli::ToSrgb::make(bytesOf(kAdobeRgb), kp::cli::ProfiledPixels::rgb), nullptr);
}

}  // namespace
