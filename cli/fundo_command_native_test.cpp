// `kolmipro fundo` as a real process on files made here: a logo on white loses its background with
// its outline and fill intact, a detected and a given white cut alike, and refusals leave an existing
// output untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/image_file.h"
#include "cli/test_process.h"
#include "engine/cutout/test_art.h"
#include "engine/encode/png_writer.h"

namespace {

using namespace kp::cli::test;

namespace fs = std::filesystem;

// The arguments go as one string, so paths and quoted colours are split as on a command line.
Outcome fundo(const std::string& args) { return runKolmipro("fundo " + args); }

// Rows are width × 4 bytes of RGBA.
void writePng(const fs::path& p, const kp::Raster& r) {
  const auto png = kp::encodePng({r.width, r.height, kp::PngColor::rgba, 0}, {r.pixels, r.height, int64_t{r.width} * 4});
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class FundoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared first, so files left by an earlier process with the same pid do not count.
    dir = fs::temp_directory_path() / ("kp-fundo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // White 240×160 with a black disc of radius 60 under a yellow one of radius 55: a 5 px black
    // ring around a yellow fill.
    kp::Raster logo = kp::test::filled(240, 160, {255, 255, 255});
    kp::test::paint(logo, kp::test::coverage(240, 160, kp::test::disc(120, 80, 60)), {0, 0, 0});
    kp::test::paint(logo, kp::test::coverage(240, 160, kp::test::disc(120, 80, 55)), {250, 200, 0});
    writePng(dir / "logo.png", logo);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FundoCommand, RemovesTheWhiteAroundALogo) {
  const Outcome r = fundo((dir / "logo.png").string() + " -o " + (dir / "auto.png").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("fundo #ffffff"), std::string::npos) << r.output;
  const kp::Raster out = kp::cli::readImageFile((dir / "auto.png").string());
  ASSERT_EQ(out.width, 240);
  // A corner of the white border becomes fully transparent.
  EXPECT_EQ(out.pixel(2, 2)[3], 0);
  const uint8_t* fill = out.pixel(120, 80);
  EXPECT_EQ((std::array<uint8_t, 4>{fill[0], fill[1], fill[2], fill[3]}), (std::array<uint8_t, 4>{250, 200, 0, 255}));
  // y = 23 lies 57 px above the centre, inside the ring between radii 55 and 60.
  const uint8_t* outline = out.pixel(120, 80 - 57);
  EXPECT_EQ((std::array<uint8_t, 4>{outline[0], outline[1], outline[2], outline[3]}), (std::array<uint8_t, 4>{0, 0, 0, 255}));

  ASSERT_EQ(fundo((dir / "logo.png").string() + " --cor '#FFFFFF' -o " + (dir / "given.png").string()).status, 0);
  // Giving the white by hand must give the same bytes as detecting it.
  EXPECT_EQ(readText(dir / "given.png"), readText(dir / "auto.png"));
  ASSERT_EQ(fundo((dir / "logo.png").string() + " --largura-px 120 -o " + (dir / "half.png").string()).status, 0);
  // 120 px is half of 240, so the height is 160 / 2 = 80.
  EXPECT_EQ(kp::cli::readImageFile((dir / "half.png").string()).height, 80);
}

TEST_F(FundoCommand, RefusalsLeaveTheOutputAsItWas) {
  kp::Raster noise = kp::test::filled(64, 64, {0, 0, 0});
  // Red and green vary across the whole image, so the border has no dominant colour.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) noise.pixel(x, y)[0] = static_cast<uint8_t>((x * 37 + y * 11) % 256), noise.pixel(x, y)[1] = static_cast<uint8_t>((x * 5 + y * 71) % 256);
  writePng(dir / "noise.png", noise);
  std::ofstream(dir / "old.png") << "antes";
  const struct {
    std::string args, message;
    int exit;  // 1: the file is refused; 2: the call itself is wrong
  } cases[] = {
      {(dir / "noise.png").string(), "Não deu para identificar o fundo com segurança", 1},
      {(dir / "logo.png").string() + " --cor '#00ff00'", "A borda da imagem não tem a cor #00ff00", 1},
      {(dir / "logo.png").string() + " --largura-px 500", "--largura-px passa da largura do arquivo (240 px)", 1},
      {(dir / "logo.png").string() + " --cor '#12345g'", "Cor inválida: #12345g", 2},
      {(dir / "logo.png").string() + " --modo tudo", "Modo desconhecido: tudo", 2},
  };
  for (const auto& c : cases) {
    const Outcome r = fundo(c.args + " -o " + (dir / "old.png").string());
    // status is a raw wait status, so WEXITSTATUS extracts the exit code.
    EXPECT_EQ(WEXITSTATUS(r.status), c.exit) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // After every refusal, the old file keeps its content.
    EXPECT_EQ(readText(dir / "old.png"), "antes");
  }
}

}  // namespace
