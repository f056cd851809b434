// `kolmipro camiseta` as a real process: the simulated shirt in the asked colour and width, opaque
// inside the silhouette, transparent outside it, shaded by the fabric; a bad colour is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "cli/image_file.h"
#include "cli/test_process.h"

namespace {

using namespace kp::cli::test;
namespace fs = std::filesystem;

TEST(CamisetaCommand, DrawsTheSimulatedShirtInTheColourAsked) {
  const fs::path out = fs::temp_directory_path() / ("kp-camiseta-" + std::to_string(::getpid()) + ".png");
  const Outcome r = runKolmipro("camiseta --cor '#c0392b' --largura-px 400 -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  const kp::Raster shirt = kp::cli::readImageFile(out.string());
  fs::remove(out);
  ASSERT_EQ(shirt.width, 400);
  ASSERT_EQ(shirt.height, 440);
  EXPECT_EQ(shirt.pixel(5, 5)[3], 0);      // outside the silhouette
  EXPECT_EQ(shirt.pixel(5, 430)[3], 0);
  const uint8_t* chest = shirt.pixel(200, 200);  // inside: opaque, red, shaded around #c0392b
  EXPECT_EQ(chest[3], 255);
  EXPECT_GT(chest[0], 2 * chest[1]);
  EXPECT_NEAR(chest[0], 0xc0, 40);
  int32_t darker = 0;  // the folds darken part of the body
  for (int32_t y = 150; y < 400; y += 5)
    for (int32_t x = 100; x < 300; x += 5) darker += shirt.pixel(x, y)[0] < 0xc0 - 25;
  EXPECT_GT(darker, 20);
}

TEST(CamisetaCommand, RefusesABadColourWithoutWriting) {
  const fs::path out = fs::temp_directory_path() / ("kp-camiseta-bad-" + std::to_string(::getpid()) + ".png");
  const Outcome r = runKolmipro("camiseta --cor vermelho -o " + out.string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("Cor inválida: vermelho"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
