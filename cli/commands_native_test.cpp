// The `kolmipro` commands as real processes: outputs replaced only on success (a refusal or a full
// disk keeps the file already there), one whole-file rule for every command, EXIF orientation in
// every command, exit codes and the sanitised SVG of svg-check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// names() lists the directory sorted, so a test can prove that no temporary or partial file was
// left beside an output.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("kp-commands-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  [[nodiscard]] std::string operator/(const std::string& name) const { return (dir / name).string(); }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// code stays -1 when the pipe cannot be made.
struct Outcome {
  int code = -1;
  std::string output;  // standard output and error together
};

// Runs kolmipro with `args`; `maxFileBytes` > 0 limits the size of any file it writes (a full disk).
Outcome kolmipro(const std::vector<std::string>& args, rlim_t maxFileBytes = 0) {
  // Forks, runs the program built as KOLMIPRO_EXE and waits for it; both output streams go through
  // one pipe, so their text keeps the order in which it was written.
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  // In the child, the pipe's write end becomes stdout and stderr; the read end is closed there so
  // that only the parent reads.
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    if (maxFileBytes > 0) {
      // Soft and hard limits are set alike, so the child cannot raise them; a write past
      // maxFileBytes fails partway, as on a full disk.
      const rlimit limit{maxFileBytes, maxFileBytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // argv[0] is the executable's path and argv ends in nullptr; execv returns only on failure,
    // and then _exit(127), the shell's code for a command that cannot run, leaves without the
    // parent's exit handlers or flushing its copied stdio buffers.
    std::vector<char*> argv{const_cast<char*>(KOLMIPRO_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KOLMIPRO_EXE, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  Outcome r;
  char buf[4096];
  // The parent's write end was closed just above, or read would never see end of file; everything
  // is read before waitpid, so a child that fills the pipe buffer is never left blocked.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A normal exit gives its code; a signal gives 128 + its number, as shells report it, e.g. 139
  // for SIGSEGV.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

bool haveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }
void convert(const std::string& args) { ASSERT_EQ(std::system(("convert " + args).c_str()), 0) << args; }

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Commands, ARefusedOrFailedRunKeepsTheFileAlreadyThere) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  convert("-size 300x200 xc:white -fill black -draw 'circle 150,100 150,30' " + s / "logo.png");
  // Old contents that each refused or failed run must leave unchanged.
  std::ofstream(s / "out.png") << "anterior";
  std::ofstream(s / "out.svg") << "anterior";
  // Refused after the output was opened: a dot SVG of a mode without dots, an unreadable input.
  const Outcome noDots = kolmipro({"halftone", s / "logo.png", "--modo", "black", "-o", s / "out.svg"});
  // Both refusals come after the output was opened, so the unchanged file shows that nothing is
  // replaced before success.
  EXPECT_EQ(noDots.code, 1) << noDots.output;
  std::ofstream(s / "text.png") << "não é uma imagem";
  const Outcome unreadable = kolmipro({"trace", s / "text.png", "-o", s / "out.svg"});
  EXPECT_EQ(unreadable.code, 1) << unreadable.output;
  EXPECT_EQ(contents(s / "out.svg"), "anterior");
  // A full disk in the middle of a PNG and of an SVG.
  const Outcome fullPng = kolmipro({"halftone", s / "logo.png", "--modo", "mono", "-o", s / "out.png"}, 20000);
  EXPECT_EQ(fullPng.code, 1) << fullPng.output;
  EXPECT_NE(fullPng.output.find("Falha ao gravar"), std::string::npos) << fullPng.output;
  const Outcome fullSvg = kolmipro({"halftone", s / "logo.png", "--modo", "mono", "-o", s / "out.svg"}, 20000);
  EXPECT_EQ(fullSvg.code, 1) << fullSvg.output;
  EXPECT_EQ(contents(s / "out.png"), "anterior");
  EXPECT_EQ(contents(s / "out.svg"), "anterior");
  // Only the four files made here remain: the failed writes left no temporary file.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"logo.png", "out.png", "out.svg", "text.png"}));
  // And a run that succeeds replaces it.
  const Outcome ok = kolmipro({"trace", s / "logo.png", "-o", s / "out.svg", "--largura-mm", "100"});
  EXPECT_EQ(ok.code, 0) << ok.output;
  // 100 mm wide on a 300×200 image gives 100 × 200 / 300 = 66.67 mm tall.
  EXPECT_NE(contents(s / "out.svg").find("width=\"100mm\" height=\"66.67mm\""), std::string::npos);
}

TEST(Commands, EveryCommandRefusesACutJpegAndAHugeClaim) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  convert("-size 400x300 plasma:fractal -seed 4 -quality 92 " + s / "whole.jpg");
  fs::copy_file(s / "whole.jpg", s / "cut.jpg");
  // Half the bytes: the header still reads, but the scan data ends early.
  fs::resize_file(s / "cut.jpg", fs::file_size(s / "whole.jpg") / 2);
  // A tiny JPEG whose frame header claims 10000 × 10000.
  convert("-size 64x48 xc:gray " + s / "small.jpg");
  std::string claim = contents(s / "small.jpg");
  // Start of the baseline frame header.
  const size_t sof = claim.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // After the marker come a 2-byte length and a 1-byte precision, then the height at +5..+6 and
  // the width at +7..+8, big-endian, as the JPEG standard lays them out.
  claim[sof + 5] = static_cast<char>(0x27), claim[sof + 6] = static_cast<char>(0x10);
  claim[sof + 7] = static_cast<char>(0x27), claim[sof + 8] = static_cast<char>(0x10);
  std::ofstream(s / "claim.jpg", std::ios::binary) << claim;
  // Every command must give this same message for both files.
  const std::string message = "Não foi possível abrir esta imagem. Use PNG, JPG, WebP ou GIF.";
  for (const char* input : {"cut.jpg", "claim.jpg"}) {
    const std::vector<std::vector<std::string>> calls{
        {"halftone", s / input, "--modo", "mono", "-o", s / "o.png"},
        {"trace", s / input, "-o", s / "o.svg"},
        {"check", s / input, "--largura-cm", "20"},
        {"analyze", s / input},
    };
    for (const auto& call : calls) {
      const Outcome r = kolmipro(call);
      EXPECT_EQ(r.code, 1) << call[0] << " " << input << ": " << r.output;
      EXPECT_NE(r.output.find(message), std::string::npos) << call[0] << " " << input << ": " << r.output;
    }
  }
  // The intact file passes, so the refusals above come from the damage.
  EXPECT_EQ(kolmipro({"analyze", s / "whole.jpg"}).code, 0);
}

// A photo stored sideways with EXIF orientation 6 is read upright by every command.
TEST(Commands, EveryCommandHonoursExifOrientation) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick (convert) não está instalado";
  Scratch s;
  // A 40×24 picture, rotated so that it is stored as 24×40.
  convert("-size 40x24 xc:white -fill black -draw 'rectangle 0,0 9,5' -rotate -90 -quality 100 " + s / "side.jpg");
  std::string bytes = contents(s / "side.jpg");
  const char exif[] = "\xff\xe1\x00\x22" "Exif\0\0" "II*\0\x08\0\0\0" "\x01\0"
                      "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" "\0\0\0\0";
  // Inserted right after the 2-byte SOI, so the EXIF segment comes first; sizeof − 1 drops the
  // literal's terminator, which strlen could not do because of the embedded zeros.
  bytes.insert(2, exif, sizeof exif - 1);
  std::ofstream(s / "side.jpg", std::ios::binary) << bytes;
  const Outcome trace = kolmipro({"trace", s / "side.jpg", "-o", s / "t.svg"});
  // The upright size, not the stored 24×40.
  EXPECT_NE(trace.output.find("(40 × 24 px)"), std::string::npos) << trace.output;
  EXPECT_NE(contents(s / "t.svg").find("viewBox=\"0 0 40 24\""), std::string::npos) << contents(s / "t.svg");
  const Outcome analyze = kolmipro({"analyze", s / "side.jpg"});
  EXPECT_NE(analyze.output.find("\"width\":40,\"height\":24"), std::string::npos) << analyze.output;
  const Outcome halftone = kolmipro({"halftone", s / "side.jpg", "--modo", "mono", "--largura-cm", "10", "-o", s / "h.svg"});
  // 10 cm wide upright gives 10 × 24 / 40 = 6 cm tall.
  EXPECT_NE(halftone.output.find("10 × 6 cm"), std::string::npos) << halftone.output;
}

TEST(Commands, ExitCodesAndMessages) {
  Scratch s;
  std::ofstream(s / "ok.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M0 0h5v5z\"/></svg>";
  std::ofstream(s / "lossy.svg") << "<svg viewBox=\"0 0 10 10\"><script>x()</script><path fill=\"#ff0000\" "
                                    "onclick=\"x()\" d=\"M0 0h5v5z\"/></svg>";
  std::ofstream(s / "text.svg") << "<svg viewBox=\"0 0 10 10\"><text>a</text></svg>";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  // Exit codes seen here: 0 for success, 1 for a refused file, 2 for a wrong call, and 3 for an
  // SVG that opens with something discarded.
  const std::vector<Case> cases{
      {{"--version"}, 0, "kolmipro "},
      {{"nada"}, 2, "subcomando desconhecido"},
      {{"svg-check", s / "ok.svg"}, 0, "Abre sem perdas: 1 objetos, 1 cores, 10 x 10"},
      {{"svg-check", s / "lossy.svg", "--saida", s / "limpo.svg"}, 3, "descartado: script (removido): 1"},
      {{"svg-check", s / "text.svg"}, 1, "Recusado: Este SVG não tem formas vetoriais"},
      {{"svg-check", s.dir.string()}, 1, "é uma pasta, não um arquivo."},
      {{"svg-check"}, 2, "Informe um arquivo"},
      {{"trace", s / "x.png", "--cor", "-o", s / "x.svg"}, 2, "Falta o valor de --cor."},
      {{"trace", s / "x.png", "-o", s / "x.svg", "--largura-mm", "0,001"}, 2,
       "Valor fora do permitido para --largura-mm: 0,001 (de 1 a 10.000)."},
      {{"halftone", s / "x.png", "-o", s / "x.png", "--largura-cm", "1e-9"}, 2,
       "Valor fora do permitido para --largura-cm: 1e-9 (de 0,1 a 1.000)."},
      {{"check", s / "x.png", "--largura-cm", "abc"}, 2, "Valor inválido para --largura-cm: abc."},
  };
  // Cases run in order; the lossy one writes limpo.svg, which is read after the loop.
  for (const Case& c : cases) {
    const Outcome r = kolmipro(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[0] << ": " << r.output;
  }
  // The cleaned copy keeps the path but neither the script element nor the event attribute.
  const std::string clean = contents(s / "limpo.svg");
  EXPECT_NE(clean.find("<path"), std::string::npos) << clean;
  EXPECT_EQ(clean.find("script"), std::string::npos) << clean;
  EXPECT_EQ(clean.find("onclick"), std::string::npos) << clean;
}

}  // namespace
