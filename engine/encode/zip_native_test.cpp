// Our ZIPs opened by the tools a print shop uses: Info-ZIP's `unzip -t` and Python's zipfile,
// with UTF-8 names, a member given whole and one streamed with a data descriptor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/encode/zip_writer.h"

namespace kp {
namespace {

// Builds one package through every writer path into memory and saves it to a file in the temp
// directory, returning its path. The contents are a member streamed in 100 pieces of 10,007 bytes
// (1,000,700 bytes, the length the Python check expects), a whole member whose text and name use
// non-ASCII UTF-8, and an empty member inside a folder.
std::filesystem::path writeSample() {
  std::vector<uint8_t> z;
  ZipWriter zip(appendTo(z));
  zip.begin("gang-sheet-58x300cm-300dpi-parte1.png", {2026, 12, 15, 6, 30, 0});
  for (int i = 0; i < 100; ++i) zip.write(std::vector<uint8_t>(10007, uint8_t(i)));
  zip.end();
  const std::string text = "Bobina dividida em 2 partes — peças não cortadas.";
  zip.add("LEIA-ME.txt", {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, {2026, 12, 15, 6, 30, 2});
  zip.add("pasta/ção ü 日本.txt", {}, {2026, 12, 15});
  zip.finish();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kp-encode-zip-test.zip";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(z.data()), z.size());
  return path;
}

TEST(ZipNative, UnzipTestsEveryMember) {
  // `command -v` exits nonzero when the tool is absent, so the test is skipped instead of failed.
  if (std::system("command -v unzip > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip not installed";
  const std::filesystem::path path = writeSample();
  // `unzip -tq` quietly checks every member's CRC; exit status 0 means all passed.
  EXPECT_EQ(std::system(("unzip -tq " + path.string() + " > /dev/null").c_str()), 0);
  std::filesystem::remove(path);
}

TEST(ZipNative, PythonZipfileReadsUtf8NamesAndCrcs) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  const std::filesystem::path path = writeSample();
  // The script also checks that member order matches writing order and that an even seconds value
  // survives the two-second resolution of DOS time.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "names = [i.filename for i in z.infolist()]\n"
      "assert names == ['gang-sheet-58x300cm-300dpi-parte1.png', 'LEIA-ME.txt', 'pasta/ção ü 日本.txt'], names\n"
      "assert z.read('LEIA-ME.txt').decode('utf-8') == 'Bobina dividida em 2 partes — peças não cortadas.'\n"
      "assert len(z.read(names[0])) == 1000700\n"
      "assert z.infolist()[1].date_time == (2026, 12, 15, 6, 30, 2)\n";
  const std::filesystem::path py = std::filesystem::temp_directory_path() / "kp-encode-zip-test.py";
  std::ofstream(py) << script;
  EXPECT_EQ(std::system(("python3 " + py.string() + " " + path.string()).c_str()), 0);
  std::filesystem::remove(py);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kp
