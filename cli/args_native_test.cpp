// The shared argument reader and the atomic output file of the command line.
#include "cli/args.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/output_file.h"
#include "engine/core/error.h"

namespace {

namespace fs = std::filesystem;
using kp::cli::Args;
using kp::cli::Flag;

// Three flags take values, with -o and --saida as one flag; --remover-fundo is a switch.
const std::vector<Flag> kFlags{{{"-o", "--saida"}}, {{"--dpi"}}, {{"--brilho"}}, {{"--remover-fundo"}, false}};

// Returns the message the constructor throws, or "(aceito)"; UsageError derives from UserError, so
// argument refusals are caught too.
std::string refusal(const std::vector<std::string>& args) {
  try {
    (void)Args("halftone", args, kFlags);
  } catch (const kp::UserError& e) {
    return e.what();
  }
  return "(aceito)";
}

TEST(Args, ValuesSwitchesAndWords) {
  // "-0,5" is taken as --brilho's value because a digit follows the dash.
  const Args a("halftone", {"arte.png", "--saida", "a.png", "--brilho", "-0,5", "--remover-fundo", "-o", "b.png"}, kFlags);
  EXPECT_EQ(a.word(0), "arte.png");
  EXPECT_EQ(a.word(1), "");
  EXPECT_EQ(a.value("-o", ""), "b.png");  // the last one given, under either spelling
  EXPECT_EQ(a.value("--saida", ""), "b.png");
  EXPECT_TRUE(a.has("--remover-fundo"));
  EXPECT_FALSE(a.has("--dpi"));
  EXPECT_EQ(a.number("--brilho", -1, 1, 0), -0.5);
  // --dpi was never given, so the fallback 300 comes back without a range check.
  EXPECT_EQ(a.number("--dpi", 1, 600, 300), 300);
  // given() keeps every occurrence in order, and "--saida" is reported as "-o".
  const std::vector<std::pair<std::string, std::string>> order{
      {"-o", "a.png"}, {"--brilho", "-0,5"}, {"--remover-fundo", ""}, {"-o", "b.png"}};
  EXPECT_EQ(a.given(), order);
}

TEST(Args, Refusals) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"arte.png", "--dpi", "-o", "x.png"}, "Falta o valor de --dpi."},
      {{"arte.png", "--dpi"}, "Falta o valor de --dpi."},
      {{"arte.png", "--cor", "#fff"}, "Argumento inesperado: --cor (veja kolmipro halftone --help)"},
      {{"arte.png", "outra.png"}, "Argumento inesperado: outra.png (veja kolmipro halftone --help)"},
      {{"--brilho", "-.5", "-"}, "(aceito)"},
  };
  // The last case passes: "-.5" is a value and "-" is the one allowed word.
  for (const auto& [args, message] : cases) EXPECT_EQ(refusal(args), message) << args.back();
}

TEST(Args, NumbersTakeADecimalCommaAndOneRangeWording) {
  EXPECT_EQ(kp::cli::parseNumber("0,25", "--x"), 0.25);
  EXPECT_EQ(kp::cli::parseNumber("1e3", "--x"), 1000);
  // " 1" fails on its leading space, "1,2,3" on trailing text, and "1e999" overflows to infinity.
  for (const char* bad : {"", " 1", "1,2,3", "12cm", "nan", "inf", "1e999"}) {
    try {
      (void)kp::cli::parseNumber(bad, "--largura-cm");
      ADD_FAILURE() << bad;
    } catch (const kp::UserError& e) {
      EXPECT_EQ(std::string(e.what()), "Valor inválido para --largura-cm: " + std::string(bad) + ".");
    }
  }
  // "0,5" parses to 0.5, below the minimum of 1, so the range message follows; 10000 is written
  // "10.000".
  const Args a("check", {"--dpi", "0,5"}, kFlags);
  try {
    (void)a.number("--dpi", 1, 10000, 300);
    ADD_FAILURE();
  } catch (const kp::UserError& e) {
    EXPECT_STREQ(e.what(), "Valor fora do permitido para --dpi: 0,5 (de 1 a 10.000).");
  }
}

struct Scratch {
  // The process id keeps concurrent test runs out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("kp-args-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  [[nodiscard]] std::string operator/(const std::string& name) const { return (dir / name).string(); }
  // Counting entries shows whether a temporary file was left beside the target.
  [[nodiscard]] int64_t entries() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InputFile, OneWordingPerFault) {
  Scratch s;
  // 2 << 20 bytes is 2 MiB, over the 1 MiB limit given below.
  std::ofstream(s / "big.svg") << std::string(2 << 20, ' ');
  const std::vector<std::pair<std::string, std::string>> cases{
      {s / "nada.png", "Não foi possível ler o arquivo \"" + s / "nada.png" + "\"."},
      {s.dir.string(), "\"" + s.dir.string() + "\" é uma pasta, não um arquivo."},
      {s / "big.svg", "Arquivo grande demais: \"" + s / "big.svg" + "\" passa de 1 MB."},
  };
  for (const auto& [path, message] : cases) {
    try {
      (void)kp::cli::readInputFile(path, 1 << 20);
      ADD_FAILURE() << path;
    } catch (const kp::UserError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// A run that fails, is refused or never commits leaves the file that stood at the target as it was,
// and no temporary file beside it.
TEST(OutputFile, ReplacesTheTargetOnlyOnCommit) {
  Scratch s;
  const std::string target = s / "arte.svg";
  std::ofstream(target) << "anterior";
  {
    // Destroyed at the end of the block without commit(), so the target must keep "anterior".
    kp::cli::OutputFile out(target);
    out.write("meio arquivo");
  }
  EXPECT_EQ(contents(target), "anterior");
  EXPECT_EQ(s.entries(), 1);
  kp::cli::writeOutputFile(target, "novo");
  EXPECT_EQ(contents(target), "novo");
  EXPECT_EQ(s.entries(), 1);
  // A directory as the target, and a target in a folder that does not exist, are refused at
  // construction.
  EXPECT_THROW(kp::cli::OutputFile(s.dir.string()), kp::UserError);
  EXPECT_THROW(kp::cli::OutputFile(s / "nao-existe/arte.svg"), kp::UserError);
}

// A full disk, simulated by a file-size limit: the write fails with the command's message, the old
// file stays and the partial temporary file is removed.
TEST(OutputFile, AFullDiskKeepsThePreviousFile) {
  Scratch s;
  const std::string target = s / "arte.png";
  std::ofstream(target) << "anterior";
  // fork confines the file-size limit and the ignored signal to the child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // A 64 KiB limit; the loop below writes 64 × 16 KiB = 1 MiB.
    const rlimit limit{64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      kp::cli::OutputFile out(target);
      const std::vector<uint8_t> chunk(16 << 10, 7);
      for (int i = 0; i < 64; ++i) out.write(chunk);
      out.commit();
    } catch (const kp::UserError& e) {
      ::_exit(std::string(e.what()) == "Falha ao gravar \"" + target + "\"." ? 3 : 4);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit 3 means the write failed with the exact message, 4 means a different UserError, and 0
  // means nothing failed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(contents(target), "anterior");
  EXPECT_EQ(s.entries(), 1);
}

}  // namespace
