// `kolmipro halftone` as a real process on a logo made here on the black of a dark shirt: the
// default settings and every preset write a print PNG, the selective halftone removes the fabric
// and keeps the protected blue as it is, and its SVG is the hybrid one. `kolmipro teste-dtf` writes
// the calibration file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cli/image_file.h"
#include "cli/test_process.h"
#include "engine/encode/png_writer.h"
#include "engine/halftone/presets.h"

namespace {

using namespace kp::cli::test;

namespace fs = std::filesystem;

Outcome halftone(const std::string& args) { return runKolmipro("halftone " + args); }

class HalftoneCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kp-halftone-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Black fabric, a royal blue bar on top, a grey glow fading into the black below it.
    kp::Raster logo(200, 120);
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        uint8_t* p = logo.pixel(x, y);
        const uint8_t grey = static_cast<uint8_t>(y >= 50 && y < 110 ? std::max(0, 200 - 2 * std::abs(x - 100)) : 0);
        const bool bar = y >= 10 && y < 40 && x >= 20 && x < 180;
        p[0] = bar ? 0x1f : grey, p[1] = bar ? 0x4f : grey, p[2] = bar ? 0xd8 : grey, p[3] = 255;
      }
    const auto png = kp::encodePng({logo.width, logo.height, kp::PngColor::rgba, 0}, {logo.pixels, logo.height, int64_t{logo.width} * 4});
    std::ofstream(dir / "logo.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string in() const { return (dir / "logo.png").string(); }
  std::string out(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(HalftoneCommand, DefaultsAndEveryPresetPrint) {
  const Outcome plain = halftone(in() + " --largura-cm 10 --dpi 150 -o " + out("padrao.png"));
  ASSERT_EQ(plain.status, 0) << plain.output;
  const kp::Raster print = kp::cli::readImageFile(out("padrao.png"));
  ASSERT_EQ(print.width, 591);
  EXPECT_EQ(print.pixel(5, 5)[3], 0);  // the fabric is removed
  const uint8_t* blue = print.pixel(295, 50);
  EXPECT_EQ((std::array<int, 4>{blue[0], blue[1], blue[2], blue[3]}), (std::array<int, 4>{0x1f, 0x4f, 0xd8, 255}));
  for (const std::string_view id : kp::halftonePresetIds()) {
    const std::string name = "p-" + std::string(id) + ".png";
    const Outcome r = halftone(in() + " --preset " + std::string(id) + " --largura-cm 6 --dpi 150 -o " + out(name.c_str()));
    EXPECT_EQ(r.status, 0) << id << ": " << r.output;
    EXPECT_TRUE(fs::exists(dir / name)) << id;
  }
}

TEST_F(HalftoneCommand, SelectiveSvgIsHybridAndRemoveCutsWithoutDots) {
  const Outcome svg = halftone(in() + " --largura-cm 10 -o " + out("h.svg"));
  ASSERT_EQ(svg.status, 0) << svg.output;
  EXPECT_NE(svg.output.find("SVG HÍBRIDO: "), std::string::npos) << svg.output;
  std::ifstream f(dir / "h.svg");
  const std::string text{std::istreambuf_iterator<char>(f), {}};
  EXPECT_NE(text.find("<g mask=\"url(#suporte)\">"), std::string::npos);
  const Outcome removed = halftone(in() + " --modo remove --cor-remover '#000000' --lpi 80 -o " + out("r.png"));
  ASSERT_EQ(removed.status, 0) << removed.output;
  EXPECT_NE(removed.output.find(", 0 pontos."), std::string::npos) << removed.output;
  const Outcome wrong = halftone(in() + " --metodo cor -o " + out("x.png"));
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.output.find("--metodo"), std::string::npos) << wrong.output;
}

TEST_F(HalftoneCommand, WritesTheDtfCalibrationFile) {
  FILE* p = ::popen(("cd " + dir.string() + " && " + std::string(KOLMIPRO_EXE) + " teste-dtf 2>&1").c_str(), "r");
  std::string output;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  ASSERT_EQ(::pclose(p), 0) << output;
  const kp::Raster file = kp::cli::readImageFile((dir / "kolmipro-teste-dtf-alfa.png").string());
  EXPECT_EQ(file.width, 1200);
  EXPECT_EQ(file.height, 800);
  EXPECT_NE(output.find("1200 × 800 px a 300 DPI"), std::string::npos) << output;
}

}  // namespace
