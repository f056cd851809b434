// The SVG reader and import on hostile inputs whose size doubles, from 1 MiB to 16 MiB (the import
// takes up to 30 MiB): the time ratio of each doubling is about 2 when reading is linear and about 4
// when it is quadratic. Shapes: one element with very many attributes, very many distinct unknown
// element names, long runs of "&" without ";", a million tiny paths, a deep nest of groups.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/vector/svg_import.h"
#include "engine/vector/svg_validator.h"

namespace {

using Build = std::function<std::string(size_t bytes)>;

std::string wrap(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path d=\"M0 0h9v9z\"/>" + body + "</svg>";
}

std::string manyAttributes(size_t bytes) {
  std::string a;
  for (size_t i = 0; a.size() < bytes; ++i) a += " a" + std::to_string(i) + "=\"1\"";
  return wrap("<g" + a + "/>");
}

std::string distinctNames(size_t bytes) {
  std::string b;
  for (size_t i = 0; b.size() < bytes; ++i) b += "<x" + std::to_string(i) + "/>";
  return wrap(b);
}

std::string ampersands(size_t bytes) { return wrap("<g id=\"" + std::string(bytes, '&') + "\"/>"); }

std::string tinyPaths(size_t bytes) {
  std::string b;
  for (size_t i = 0; b.size() < bytes; ++i) b += "<path d=\"M" + std::to_string(i % 97) + " 1h1v1z\"/>";
  return wrap(b);
}

std::string deepGroups(size_t bytes) {
  const size_t depth = bytes / 7;
  std::string b;
  b.reserve(bytes + 16);
  for (size_t i = 0; i < depth; ++i) b += "<g>";
  for (size_t i = 0; i < depth; ++i) b += "</g>";
  return wrap(b);
}

// The best of three runs of import and validation, in milliseconds. A refusal counts as a run: only
// the time to reach it matters here.
double timeRun(const std::string& text) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    try {
      (void)kp::importSvg(text);
    } catch (const kp::UserError&) {
    }
    (void)kp::validateSvg(text);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const std::vector<std::pair<const char*, Build>> shapes{{"atributos num elemento", manyAttributes},
                                                          {"nomes desconhecidos", distinctNames},
                                                          {"& sem ;", ampersands},
                                                          {"caminhos pequenos", tinyPaths},
                                                          {"grupos aninhados", deepGroups}};
  std::printf("%-24s %8s %10s %8s\n", "entrada", "MiB", "ms", "razão");
  for (const auto& [name, build] : shapes) {
    double previous = 0;
    for (size_t mib = 1; mib <= 16; mib *= 2) {
      const double ms = timeRun(build(mib << 20));
      if (previous > 0) std::printf("%-24s %8zu %10.1f %8.2f\n", name, mib, ms, ms / previous);
      else std::printf("%-24s %8zu %10.1f %8s\n", name, mib, ms, "-");
      previous = ms;
      std::fflush(stdout);
    }
  }
  return 0;
}
