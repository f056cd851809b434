// `kolmipro separar` as a real process on a logo made here: the package holds the base and one film
// per ink, the composite preview, the manifest and the notes; refusals leave an existing output as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cli/test_process.h"
#include "engine/encode/png_writer.h"
#include "engine/separation/test_art.h"

namespace {

using namespace kp::cli::test;

namespace fs = std::filesystem;

// The output merges standard output and standard error, so messages on either stream are found.
Outcome separar(const std::string& args) { return runKolmipro("separar " + args); }

class SepararCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and the folder is cleared first in case an
    // earlier run left it behind.
    dir = fs::temp_directory_path() / ("kp-separar-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const kp::Raster logo = kp::testLogo(240, 160);
    // Raw RGBA rows, four bytes per pixel, so the row stride is width × 4.
    const auto png = kp::encodePng({logo.width, logo.height, kp::PngColor::rgba, 0}, {logo.pixels, logo.height, int64_t{logo.width} * 4});
    std::ofstream(dir / "logo.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SepararCommand, WritesTheFilmPackage) {
  // A black shirt with the white base enabled, so the base film must appear alongside the ink
  // film.
  const Outcome r = separar((dir / "logo.png").string() + " --metodo spot --camiseta '#000000' --base-branca --largura-cm 8 --dpi 300 -o " +
                            (dir / "logo.zip").string() + " --camadas " + (dir / "camadas.zip").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ZIP baixado: 4 fotolito(s) de 1299 × 984 px a 300 DPI"), std::string::npos) << r.output;
  // ZIP headers store entry names as plain bytes, so a substring search on the raw file finds each
  // entry.
  const std::string zip = readText(dir / "logo.zip");
  for (const char* entry : {"canais/00-base-branca.png", "canais/01-azul.png", "previa-composta-conferencia.png",
                            "manifesto.json", "notas-de-producao.txt"})
    EXPECT_NE(zip.find(entry), std::string::npos) << entry;
  EXPECT_NE(readText(dir / "camadas.zip").find("manifesto-vetor.json"), std::string::npos);
}

TEST_F(SepararCommand, RefusalsLeaveTheOutputAsItWas) {
  // Every case must fail and leave these bytes exactly as they are.
  std::ofstream(dir / "old.zip") << "antigo";
  const std::string in = (dir / "logo.png").string(), out = " -o " + (dir / "old.zip").string();
  // Cases cover an unknown method, a DPI inside the numeric range but not allowed, a bad colour,
  // and a missing input that fails only after the temporary output was created.
  const std::pair<std::string, std::string> cases[] = {
      {in + " --metodo aquarela" + out, "Método desconhecido: aquarela"},
      {in + " --metodo spot --dpi 500" + out, "DPI do filme deve ser 300, 360, 600, 720 ou 1200."},
      {in + " --metodo spot --camiseta azul" + out, "Cor inválida para --camiseta: azul"},
      {(dir / "nada.png").string() + " --metodo spot" + out, "Não foi possível ler o arquivo"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = separar(args);
    // Only nonzero is checked, since the status is a wait status rather than the exit code.
    EXPECT_NE(r.status, 0) << args;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
  }
  EXPECT_EQ(readText(dir / "old.zip"), "antigo");
}

}  // namespace
