// `kolmipro vetorizar` as a real process on files made here: the colours of a logo, a single
// colour, and refusals that leave an existing output untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/test_process.h"
#include "engine/encode/png_writer.h"

namespace {

using namespace kp::cli::test;

namespace fs = std::filesystem;

// All arguments travel as one command string, which is why the cases quote colours that contain
// '#'.
Outcome vetorizar(const std::string& args) { return runKolmipro("vetorizar " + args); }

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string contents(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// 300 x 200: a red disc and a blue bar on white (or only white).
void writeLogo(const fs::path& p, bool blank = false) {
  // The buffer starts opaque white. The disc is centred at (100, 100) with radius 60, tested at
  // pixel centres. The bar covers x 190–269 and y 60–139. The RGB triples 210,30,30 and 20,40,160
  // are the #d21e1e and #1428a0 fills the first test expects.
  const int32_t w = 300, h = 200;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
  for (int32_t y = 0; y < h && !blank; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
      if (std::hypot(x + 0.5 - 100, y + 0.5 - 100) < 60) q[0] = 210, q[1] = 30, q[2] = 30;
      else if (x >= 190 && x < 270 && y >= 60 && y < 140) q[0] = 20, q[1] = 40, q[2] = 160;
    }
  // Each row of the RGBA buffer is w × 4 bytes long.
  const auto png = kp::encodePng({w, h, kp::PngColor::rgba, 72}, {px, h, int64_t{w} * 4});
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class VetorizarCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A per-process directory keeps parallel runs apart. It is removed first in case an earlier
    // run left it behind.
    dir = fs::temp_directory_path() / ("kp-vetorizar-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeLogo(dir / "logo.png");
    writeLogo(dir / "branco.png", true);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(VetorizarCommand, ColoursAndSingleColour) {
  const fs::path out = dir / "logo.svg";
  // The two-colour logo on white gives three colours. With the default 25 cm width, the 300 × 200
  // file gives 250 mm by 166.67 mm.
  Outcome r = vetorizar((dir / "logo.png").string() + " --tipo logo -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("3 cores"), std::string::npos) << r.output;
  std::string svg = contents(out);
  EXPECT_NE(svg.find("width=\"250mm\" height=\"166.67mm\""), std::string::npos) << svg.substr(0, 300);
  for (const char* fill : {"fill=\"#ffffff\"", "fill=\"#d21e1e\"", "fill=\"#1428a0\""}) EXPECT_NE(svg.find(fill), std::string::npos) << fill;

  // Overwrites the same output. The uppercase #00FF00 must come out lowercase, the red fill must
  // be gone, and 10 cm must become 100mm.
  r = vetorizar((dir / "logo.png").string() + " --cor-unica '#00FF00' --largura-cm 10 -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  svg = contents(out);
  EXPECT_NE(svg.find("fill=\"#00ff00\""), std::string::npos);
  EXPECT_EQ(svg.find("fill=\"#d21e1e\""), std::string::npos);
  EXPECT_NE(svg.find("width=\"100mm\""), std::string::npos);
}

// Every refusal runs against a file holding "anterior", which must survive all of them. The last
// case passes option parsing and is refused only after the blank image is analysed, still before
// commit.
TEST_F(VetorizarCommand, RefusalsKeepTheFileAlreadyThere) {
  const fs::path out = dir / "saida.svg";
  std::ofstream(out) << "anterior";
  const struct {
    std::string args, message;
  } cases[] = {
      {(dir / "logo.png").string() + " --tipo bitmap", "Tipo desconhecido: bitmap"},
      {(dir / "logo.png").string() + " --cores 0", "--cores"},
      {(dir / "logo.png").string() + " --sem-contorno", "--sem-contorno só vale com --cor-unica"},
      {(dir / "branco.png").string() + " --cor-unica '#000000'", "a imagem parece ser só fundo."},
  };
  for (const auto& c : cases) {
    const Outcome r = vetorizar(c.args + " -o " + out.string());
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_EQ(contents(out), "anterior");
}

}  // namespace
