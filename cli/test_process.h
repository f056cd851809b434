// The command-line tests run the built `kolmipro` as a real process (its path comes from the build as
// KOLMIPRO_EXE) and read back what it wrote.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kp::cli::test {

struct Outcome {
  int status = 0;       // the wait status: 0 is a clean exit 0
  std::string output;  // standard output and standard error together
};

// `args` is shell text after the program's name (paths quoted by the caller where they need it).
inline Outcome runKolmipro(const std::string& args) {
  Outcome r;
  FILE* p = ::popen((std::string(KOLMIPRO_EXE) + " " + args + " 2>&1").c_str(), "r");
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  r.status = ::pclose(p);
  return r;
}

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
  const std::string s = readText(p);
  return {s.begin(), s.end()};
}

}  // namespace kp::cli::test
