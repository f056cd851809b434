// `kolmipro gang` as a real process on files made here: a folder of logos becomes a roll whose file
// says its size and DPI, parts go into a ZIP, and refusals leave an existing output untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/image_file.h"
#include "cli/test_process.h"
#include "engine/encode/crc32.h"
#include "engine/encode/png_header.h"
#include "engine/encode/png_writer.h"

namespace {

using namespace kp::cli::test;

namespace fs = std::filesystem;

Outcome kolmipro(const std::string& args) { return runKolmipro("gang " + args); }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before any command reads it.
void writeAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A ring (`hole` > 0) or a disc, `size` px square, written at `dpi`.
void writeRing(const fs::path& p, int32_t size, double hole, double dpi) {
  // Four zeroed bytes per pixel (RGBA), so every pixel not painted below stays fully transparent;
  // the size_t cast keeps size*size*4 from overflowing int.
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
  const double c = size / 2.0;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // Distance of the pixel centre from the image centre, measured in radii. For size 600 (c =
      // 300), corner pixel (0,0) gives hypot(-299.5, -299.5)/300 ≈ 1.41, so it stays transparent.
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      // Only pixels between the hole radius and the rim get red 220 and full alpha. With hole 0.6
      // the middle 60% of the radius stays empty; with hole 0 the result is a full disc.
      if (d <= 1 && d >= hole) px[(static_cast<size_t>(y) * size + x) * 4] = 220, px[(static_cast<size_t>(y) * size + x) * 4 + 3] = 255;
    }
  kp::PngParams params{size, size, kp::PngColor::rgba, dpi};
  // The row stride is size*4 bytes, matching the tightly packed buffer.
  const auto png = kp::encodePng(params, {px, size, int64_t{size} * 4});
  writeAll(p, std::string(png.begin(), png.end()));
}

class GangCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test runs apart. remove_all clears
    // anything a crashed earlier run left behind.
    dir = fs::temp_directory_path() / ("kp-gang-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "arts");
    writeRing(dir / "arts" / "anel.png", 600, 0.6, 150);  // 101.6 mm square
    writeRing(dir / "arts" / "disco.png", 236, 0, 300);   // 2 × 2 cm
    writeAll(dir / "arts" / "estrela.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4cm\" height=\"4cm\" viewBox=\"0 0 10 10\">"
             "<path d=\"M5 0 L6 4 L10 4 L7 6 L8 10 L5 7 L2 10 L3 6 L0 4 L4 4 Z\" fill=\"#3050e0\"/></svg>");
    // A non-image file, so the import has to report an error for this one file while still
    // importing the other three.
    writeAll(dir / "arts" / "leia.txt", "não é imagem");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(GangCommand, AFolderBecomesARollAtItsDpi) {
  const fs::path out = dir / "bobina.png";
  const Outcome r = kolmipro((dir / "arts").string() + " --largura-cm 20 --dpi 150 --copias disco.png=6 --tempo-s 0 --tentativas 6 -o " +
                         out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  // The folder holds four files and only leia.txt fails. That gives the counts of 3 imported and 1
  // with error checked next.
  EXPECT_NE(r.output.find("leia.txt: formato não reconhecido pelo conteúdo (use PNG, JPG, WebP ou SVG)"), std::string::npos);
  EXPECT_NE(r.output.find("3 arte(s) importada(s); 1 com erro"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Conferência: nenhum erro."), std::string::npos) << r.output;
  const auto header = kp::readPngHeader(readBytes(out));
  ASSERT_TRUE(header);
  // 19 cm / 2.54 × 150 = 1122.05, truncated to 1122 px.
  EXPECT_EQ(header->width, 1122);  // 19 cm usable at 150 DPI
  const Outcome media = kolmipro((dir / "arts" / "disco.png").string() + " --largura-cm 20 --dpi 150 --caixas --midia-inteira -o " +
                                 (dir / "midia.png").string());
  ASSERT_EQ(media.status, 0) << media.output;
  // With the whole width used, 20 cm / 2.54 × 150 = 1181.1 becomes 1181 px, wider than the 1122 px
  // above.
  EXPECT_EQ(kp::readPngHeader(readBytes(dir / "midia.png"))->width, 1181);  // the whole 20 cm
  EXPECT_EQ(header->dpi, 150);
  // The six discs and the star sit in the ring's hole and beside it: the file is no longer than the ring.
  EXPECT_LE(header->height, 601);
  // Decoding the whole file checks that the pixel data agrees with the header, not just the header
  // itself.
  const kp::Raster image = kp::cli::readImageFile(out.string());
  EXPECT_EQ(image.height, header->height);
}

TEST_F(GangCommand, SplitRollsGoIntoAZip) {
  const fs::path out = dir / "partes.zip";
  // One ring is 600 px at 150 DPI, about 10.16 cm. Three of them, split every 25 cm, must give the
  // two parts named below.
  const Outcome r = kolmipro((dir / "arts" / "anel.png").string() + " --largura-cm 12 --dpi 72 --copias anel=3 --caixas --dividir-cm 25 -o " +
                         out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ZIP gravado: 2 partes a 72 DPI, 3 peças, nenhuma cortada."), std::string::npos) << r.output;
  const auto zip = readBytes(out);
  const std::string text(zip.begin(), zip.end());
  // ZIP stores entry names as plain bytes, so a raw text search of the archive finds them.
  EXPECT_NE(text.find("gang-sheet-11x20_77cm-72dpi-parte1.png"), std::string::npos);
  EXPECT_NE(text.find("-72dpi-parte2.png"), std::string::npos);
  EXPECT_NE(text.find("LEIA-ME.txt"), std::string::npos);
}

TEST_F(GangCommand, RefusalsLeaveTheOutputAlone) {
  const fs::path out = dir / "bobina.png";
  // A sentinel content: after each refusal below, the output must still read exactly "antes".
  writeAll(out, "antes");
  struct Case {
    std::string args, message;
  } cases[] = {
      {(dir / "arts" / "anel.png").string() + " --largura-cm 1", "As margens não deixam largura útil no filme."},
      {(dir / "arts" / "anel.png").string() + " --largura-cm 12 --copias anel=3 --comprimento-max-cm 15",
       "Faltam 2 de 3 peças na bobina: resolva na conferência antes de exportar."},
      {(dir / "arts" / "anel.png").string() + " --largura-cm 12 --copias anel=3 --comprimento-max-cm 15",
       "Conferência (erro): 2 cópia(s) não couberam: não coube no comprimento máximo."},
      {(dir / "arts" / "anel.png").string() + " --largura-cm 30 --copias anel=0", "Valor fora do permitido para --copias"},
      {(dir / "arts" / "leia.txt").string() + " --largura-cm 30", "Nenhuma arte importada."},
  };
  for (const Case& c : cases) {
    const Outcome r = kolmipro(c.args + " -o " + out.string());
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    const auto kept = readBytes(out);
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "antes") << c.args;
  }
  // A header claiming 160 million pixels is refused before anything is decoded.
  const std::string ihdr("IHDR\0\0\x4e\x20\0\0\x1f\x40\x08\x06\0\0\0", 17);  // 20000 × 8000, RGBA
  // The CRC covers the chunk type and data, so the header is well formed and only its size can
  // cause the refusal.
  const uint32_t crc = kp::crc32({reinterpret_cast<const uint8_t*>(ihdr.data()), ihdr.size()});
  std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12) + ihdr;
  // The CRC is appended most significant byte first.
  for (int shift : {24, 16, 8, 0}) huge += static_cast<char>((crc >> shift) & 0xff);
  huge += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  writeAll(dir / "grande.png", huge);
  const Outcome r = kolmipro((dir / "grande.png").string() + " --largura-cm 30 -o " + out.string());
  // The message has to state both the pixel count and the limit it exceeds.
  EXPECT_NE(r.output.find("imagem grande demais (160 milhões de pixels; limite 150 milhões)"), std::string::npos) << r.output;
}

}  // namespace
