// Decoding of real files written by ImageMagick, and `kolmipro analyze` run as a real process.
#include "cli/image_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/error.h"
#include "engine/imaging/image_header.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory named by the process id, so concurrent test runs never share one. It is
// created on construction and removed with all its files on destruction, and `s / "x.png"` gives a
// file's full path as a string.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("kp-image-file-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  [[nodiscard]] std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// True when the shell finds ImageMagick's `convert`. Tests that build their own files skip without
// it.
bool haveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// An ASSERT in a void helper returns only from the helper: a failed `convert` is recorded, but the
// calling test goes on to read whatever file is there.
void convert(const std::string& args) { ASSERT_EQ(std::system(("convert " + args).c_str()), 0) << args; }

// The pixel's channels as ints, so they compare and print as numbers, not characters.
std::array<int, 4> at(const kp::Raster& r, int32_t x, int32_t y) {
  const uint8_t* p = r.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void expectNear(std::array<int, 4> got, std::array<int, 4> want, int tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// The UserError text readImageFile throws for the file, or "(aceito)" when it reads it. Refusals
// are then compared as plain strings, including against rowsAsRgba's result.
std::string expectedMessage(const std::string& path) {
  try {
    (void)kp::cli::readImageFile(path);
  } catch (const kp::UserError& e) {
    return e.what();
  }
  return "(aceito)";
}

// A 40 × 30 image: the left half opaque red, the right half fully transparent (white where the
// format has no alpha).
TEST(ReadImageFile, EveryFormatAndPixelLayout) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  const std::string base = s / "base.png";
  // `rectangle 0,0 19,29` is inclusive, so columns 0 to 19 are red and columns 20 to 39 keep
  // xc:none's transparency. The samples below are at x = 5 and x = 35.
  convert("-size 40x30 xc:none -fill red -draw 'rectangle 0,0 19,29' " + base);
  struct Case {
    std::string name, args;
    bool alpha;
    int tolerance;
  };
  // JPEG has no alpha, so those cases are flattened onto white. The tolerance is 0 for lossless
  // output and up to 12 for lossy WebP.
  const std::vector<Case> cases{
      {"rgba.png", base, true, 0},
      {"rgba16.png", base + " -depth 16 PNG64:", true, 0},
      {"palette.png", base + " PNG8:", true, 0},
      {"plain.jpg", base + " -background white -flatten -quality 95 ", false, 8},
      {"cmyk.jpg", base + " -background white -flatten -colorspace CMYK -quality 95 ", false, 10},
      {"lossy.webp", base + " -quality 90 ", true, 12},
      {"lossless.webp", base + " -define webp:lossless=true ", true, 0},
      {"plain.gif", base + " ", true, 0},
      {"animated.gif", "-delay 10 " + base + " -size 40x30 xc:blue ", true, 0},
  };
  for (const Case& c : cases) {
    const std::string path = s / c.name;
    // PNG8:/PNG64: prefix the output name.
    const bool prefixed = c.args.ends_with(':');
    // Arguments ending in ':' take the path directly after the prefix, with no space.
    convert(prefixed ? c.args + path : c.args + " " + path);
    const kp::Raster r = kp::cli::readImageFile(path);
    ASSERT_EQ(r.width, 40) << c.name;
    ASSERT_EQ(r.height, 30) << c.name;
    expectNear(at(r, 5, 15), {255, 0, 0, 255}, c.tolerance, c.name);
    // Only alpha is checked in the transparent half. Formats without alpha must show the white
    // they were flattened onto.
    if (c.alpha) EXPECT_EQ(at(r, 35, 15)[3], 0) << c.name;
    else expectNear(at(r, 35, 15), {255, 255, 255, 255}, c.tolerance, c.name);
  }
}

TEST(ReadImageFile, GreyAndInterlacedFiles) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  // A grey PNG (colour type 0) and a grey JPEG must both come out as RGB grey, within 2 of 128.
  convert("-size 40x30 xc:gray50 -define png:color-type=0 " + s / "grey.png");
  convert("-size 40x30 xc:gray50 -colorspace Gray -quality 95 " + s / "grey.jpg");
  for (const char* name : {"grey.png", "grey.jpg"}) expectNear(at(kp::cli::readImageFile(s / name), 7, 7), {128, 128, 128, 255}, 2, name);
  // Odd sides (37 × 29) leave the interlace passes with partial groups of rows. The 32-colour
  // palette lets the GIF and the PNG derived from it hold exactly the same pixels.
  convert("-size 37x29 gradient:red-blue -colors 32 " + s / "flat.gif");
  convert(s / "flat.gif" + " -interlace GIF " + s / "interlaced.gif");
  convert(s / "flat.gif" + " -interlace PNG " + s / "interlaced.png");
  const kp::Raster flat = kp::cli::readImageFile(s / "flat.gif");
  // The interlaced GIF goes through decodeGif's four row passes, and must equal the flat one pixel
  // for pixel.
  EXPECT_EQ(kp::cli::readImageFile(s / "interlaced.gif"), flat);
  EXPECT_EQ(kp::cli::readImageFile(s / "interlaced.png"), flat);
}

// A photo whose pixels are stored sideways with an EXIF orientation tag reads as the upright image.
TEST(ReadImageFile, JpegExifOrientationIsApplied) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  convert("-size 40x24 xc:white -fill black -draw 'rectangle 0,0 9,5' -quality 100 " + s / "upright.png");
  // Rotating by -90 stores the image 24 wide and 40 tall. Orientation 6 in the inserted segment
  // tells a reader to turn it back.
  convert(s / "upright.png" + " -rotate -90 -quality 100 " + s / "sideways.jpg");
  // Insert an Exif segment right after SOI: little-endian IFD0 with orientation 6 (turn 90° clockwise).
  std::ifstream in(s / "sideways.jpg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char exif[] = "\xff\xe1\x00\x22" "Exif\0\0" "II*\0\x08\0\0\0" "\x01\0"
                      "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" "\0\0\0\0";
  // The segment goes after the 2-byte SOI marker. `sizeof exif - 1` keeps the literal's embedded
  // nulls but drops its terminating one.
  bytes.insert(2, exif, sizeof exif - 1);
  std::ofstream(s / "sideways.jpg", std::ios::binary) << bytes;
  const kp::Raster upright = kp::cli::readImageFile(s / "upright.png");
  const kp::Raster shown = kp::cli::readImageFile(s / "sideways.jpg");
  // 40 × 24 shows the stored 24 × 40 sides were swapped back.
  ASSERT_EQ(shown.width, 40);
  ASSERT_EQ(shown.height, 24);
  // One corner lies inside the black rectangle and the others in white. The tolerance allows for
  // JPEG blur.
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{30, 2}, std::pair{2, 20}, std::pair{30, 20}})
    expectNear(at(shown, x, y), at(upright, x, y), 24, "pixel " + std::to_string(x) + "," + std::to_string(y));
}

TEST(ReadImageFile, RefusesMissingTruncatedAndHugeFiles) {
  Scratch s;
  // A missing file fails on reading, with its own message naming the path.
  EXPECT_EQ(expectedMessage(s / "nada.png"), "Não foi possível ler o arquivo \"" + s / "nada.png" + "\".");
  // A valid IHDR announcing 30000 × 30000 (3.6 GB decoded): refused from the header, before decoding.
  const uint8_t huge[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0x75, 0x30,
                          0, 0, 0x75, 0x30, 8, 6, 0, 0, 0, 0x66, 0x27, 0xf8, 0xba};
  // Only a header is written. checkedHeader runs checkDecodeBudget before fileIsWhole, so 30000 ×
  // 30000 = 900 megapixels is refused for its size, not for being cut short.
  std::ofstream(s / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
  EXPECT_EQ(expectedMessage(s / "huge.png"), "Imagem grande demais: 30000 × 30000 px. O limite é de 100 megapixels.");
  // The checks above need no ImageMagick. Returning here, instead of skipping, keeps them counted.
  if (!haveConvert()) return;
  convert("-size 64x64 plasma:fractal -seed 3 " + s / "whole.jpg");
  const auto size = fs::file_size(s / "whole.jpg");
  fs::copy_file(s / "whole.jpg", s / "cut.jpg");
  // Cut to 200 bytes. The original size is printed only to help when the expectation fails.
  fs::resize_file(s / "cut.jpg", 200);
  EXPECT_EQ(expectedMessage(s / "cut.jpg"), kp::cli::kUnreadableRasterMessage) << size;
  // Text behind a .png name fails in the header reader and gets the generic message.
  std::ofstream(s / "text.png") << "não é uma imagem";
  EXPECT_EQ(expectedMessage(s / "text.png"), kp::cli::kUnreadableRasterMessage);
}

// ImageRows, expanded to RGBA, against readImageFile: the opaque PNGs that are decoded row by row
// (grey, RGB, palette, 16-bit, a file gamma of 1.0) and those decoded whole, down to a damaged file's
// refusal.
std::string rowsAsRgba(const std::string& path, int32_t& channels) {
  // `channels` is set only after the constructor succeeds, so a refused file leaves the caller's
  // value unchanged.
  try {
    kp::cli::ImageRows rows(path);
    channels = rows.channels();
    std::string out;
    for (int32_t y = 0; y < rows.height(); ++y) {
      const uint8_t* p = rows.row(y);
      for (int32_t x = 0; x < rows.width(); ++x, p += channels) {
        const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
        const uint8_t a = alpha ? p[channels - 1] : 255;
        // The channel layouts of ImageRows' header: grey is repeated into R, G and B, and alpha
        // defaults to 255 when absent.
        const uint8_t rgba[4] = {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2], a};
        out.append(reinterpret_cast<const char*>(rgba), 4);
      }
    }
    return out;
  } catch (const kp::UserError& e) {
    return e.what();
  }
}

TEST(ReadImageFile, RowsHoldTheSamePixelsInFewerChannels) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  const std::string art = s / "art.png";
  // A fixed seed keeps the plasma the same on every run. The black circle adds flat dark pixels.
  convert("-size 61x47 plasma:fractal -seed 9 -fill black -draw 'circle 30,23 30,6' " + art);
  struct Case {
    std::string name, args;
    int32_t channels;
  };
  // Opaque, non-interlaced PNGs are streamed as 1 or 3 channels, a palette as 3. Grey-alpha,
  // interlaced and RGBA PNGs and the JPEG are read whole.
  const std::vector<Case> cases{
      {"grey.png", "-colorspace Gray -depth 8 -define png:color-type=0", 1},
      {"grey16.png", "-colorspace Gray -depth 16 -define png:color-type=0", 1},
      {"grey-linear.png", "-colorspace Gray -depth 8 -define png:color-type=0 -set gamma 1.0", 1},
      {"rgb.png", "-define png:color-type=2 -depth 8", 3},
      {"rgb16.png", "-define png:color-type=2 -depth 16", 3},
      {"palette.png", "-colors 20 -define png:color-type=3", 3},
      {"grey-alpha.png", "-colorspace Gray -alpha set -channel A -evaluate set 60% +channel", 2},
      {"grey-interlaced.png", "-colorspace Gray -depth 8 -define png:color-type=0 -interlace PNG", 1},
      {"rgba.png", "-alpha set -channel A -fx 'i/w' +channel -define png:color-type=6", 4},
      {"photo.jpg", "-quality 90", 4},
  };
  for (const Case& c : cases) {
    convert(art + " " + c.args + " " + s / c.name);
    const kp::Raster r = kp::cli::readImageFile(s / c.name);
    int32_t channels = 0;
    // The comparison is byte for byte over the whole image, RGBA-expanded rows against
    // readImageFile's pixels.
    const bool same = rowsAsRgba(s / c.name, channels) == std::string(r.pixels.begin(), r.pixels.end());
    EXPECT_TRUE(same) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
  }
  // A PNG cut short is refused before any row is read, with readImageFile's message.
  fs::copy_file(s / "rgb.png", s / "cut.png");
  // checkedHeader's wholeness check refuses the cut file in the constructor, so `channels` stays
  // 0.
  fs::resize_file(s / "cut.png", fs::file_size(s / "rgb.png") * 2 / 3);
  int32_t channels = 0;
  EXPECT_EQ(rowsAsRgba(s / "cut.png", channels), expectedMessage(s / "cut.png"));
  EXPECT_EQ(channels, 0);
}

TEST(AnalyzeCommand, PrintsTheAnalysisOfAFile) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  convert("-size 300x200 xc:none +antialias -fill '#c81e1e' -draw 'circle 80,100 80,40' -fill '#141e6e' "
          "-draw 'circle 170,90 170,45' " + s / "logo.png");
  // `2>&1` puts errors into the captured text, so a failure prints them.
  const std::string cmd = std::string(KOLMIPRO_EXE) + " analyze " + s / "logo.png" + " 2>&1";
  FILE* out = ::popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[4096];
  while (const size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  EXPECT_EQ(::pclose(out), 0) << text;
  // The two flat circles should be named a logo with 2 main colours. The red fill, #c81e1e,
  // appears as [200,30,30].
  EXPECT_NE(text.find(R"("suggested":"logo","reason":"Cores chapadas: 2 cores principais.")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("rgb":[200,30,30])"), std::string::npos) << text;

  std::ofstream(s / "text.png") << "não é uma imagem";
  const std::string bad = std::string(KOLMIPRO_EXE) + " analyze " + s / "text.png" + " 2>/dev/null";
  // Only the nonzero exit status is checked; the error text is discarded.
  EXPECT_NE(std::system(bad.c_str()), 0);
}

}  // namespace
