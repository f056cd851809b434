// kp-embed DIR OUT.pack: packs every file under DIR (except the build stamp) for the executable.
// The pack is rewritten only when its bytes change, so an unchanged interface relinks nothing, and a
// file whose bytes are those of the previous pack keeps its compressed form (compressing a 31 MB
// wasm file took 35 s on a busy 2-core machine; checking it against the old pack takes a moment).
// Brotli quality 9 with a 4 MiB window: near quality 11 on text, far faster on the large files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/resource_pack.h"

namespace fs = std::filesystem;

static std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: kp-embed PASTA SAIDA.pack\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<kp::ResourceFile> files;
  std::error_code ec;
  if (fs::is_directory(root, ec))
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      if (rel == ".stamp") continue;
      files.push_back({rel, readAll(e.path())});
    }
  const fs::path out = argv[2];
  const std::vector<uint8_t> previous = fs::exists(out) ? readAll(out) : std::vector<uint8_t>{};
  const auto old = kp::parseResourcePack(previous).value_or(std::vector<kp::ResourceEntry>{});
  std::vector<kp::PackedFile> packed;
  for (const auto& f : files) {
    const auto it = std::find_if(old.begin(), old.end(), [&](const auto& e) { return e.path == f.path; });
    if (it != old.end() && it->rawSize == f.bytes.size() && kp::decompressResource(*it) == f.bytes)
      packed.push_back({f.path, it->rawSize, {it->compressed.begin(), it->compressed.end()}});
    else
      packed.push_back(kp::packFile(f, 9));
  }
  const std::vector<uint8_t> pack = files.empty() ? std::vector<uint8_t>{} : kp::writeResourcePack(std::move(packed));
  if (pack == previous) return 0;
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!o) {
      std::fprintf(stderr, "kp-embed: não foi possível gravar %s\n", tmp.c_str());
      return 1;
    }
  }
  fs::rename(tmp, out);
  return 0;
}
