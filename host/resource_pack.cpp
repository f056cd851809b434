/*
 * Builds and reads the embedded resource pack. packFile compresses one file with Brotli,
 * writeResourcePack sorts the results by path and serializes them, and buildResourcePack chains
 * the two. On the reading side, parseResourcePack turns the pack bytes into entries whose
 * compressed spans point into the pack itself, so the pack must outlive them. lookupResource
 * binary-searches those sorted entries, and decompressResource expands a single entry on demand.
 */
#include "host/resource_pack.h"

#include <algorithm>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <cstring>
#include <stdexcept>

namespace kp {
namespace {

constexpr char kMagic[8] = {'K', 'P', 'R', 'E', 'S', '1', '\n', '\0'};

template <typename T>
void put(std::vector<uint8_t>& out, T value) {
  // Emits the value's bytes lowest first: a uint32_t of 0x01020304 becomes 04 03 02 01.
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Bounds-checked cursor over the pack; at never passes bytes.size(), and a failed read leaves it
// where it was.
struct Reader {
  std::span<const uint8_t> bytes;
  uint64_t at = 0;
  bool take(uint64_t n, std::span<const uint8_t>& out) {
    // Compares against the remaining length instead of computing at + n, so a huge length read
    // from a damaged pack cannot wrap around.
    if (n > bytes.size() - at) return false;
    out = bytes.subspan(at, n);
    at += n;
    return true;
  }
  template <typename T>
  bool get(T& value) {
    std::span<const uint8_t> s;
    if (!take(sizeof(T), s)) return false;
    uint64_t v = 0;
    // Reassembles the little-endian bytes that put writes.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(s[i]) << (8 * i);
    value = static_cast<T>(v);
    return true;
  }
};

}  // namespace

PackedFile packFile(const ResourceFile& f, int quality) {
  size_t size = BrotliEncoderMaxCompressedSize(f.bytes.size());
  // With a zero bound the buffer still gets 16 bytes; size is then reread so the encoder is told
  // the buffer's real capacity.
  PackedFile packed{f.path, f.bytes.size(), std::vector<uint8_t>(size ? size : 16)};
  size = packed.compressed.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, f.bytes.size(), f.bytes.data(), &size,
                             packed.compressed.data()))
    throw std::runtime_error("brotli: compression failed for " + f.path);
  // Shrinks to the byte count the encoder reports writing.
  packed.compressed.resize(size);
  return packed;
}

std::vector<uint8_t> writeResourcePack(std::vector<PackedFile> files) {
  // Sorting gives the strictly increasing path order that parseResourcePack demands and
  // lookupResource's binary search relies on; two files with the same path would produce a pack
  // the parser refuses.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  put<uint32_t>(out, static_cast<uint32_t>(files.size()));
  for (const auto& f : files) {
    put<uint32_t>(out, static_cast<uint32_t>(f.path.size()));
    out.insert(out.end(), f.path.begin(), f.path.end());
    put<uint64_t>(out, f.rawSize);
    put<uint64_t>(out, f.compressed.size());
    out.insert(out.end(), f.compressed.begin(), f.compressed.end());
  }
  return out;
}

std::vector<uint8_t> buildResourcePack(const std::vector<ResourceFile>& files, int quality) {
  std::vector<PackedFile> packed;
  for (const auto& f : files) packed.push_back(packFile(f, quality));
  return writeResourcePack(std::move(packed));
}

std::optional<std::vector<ResourceEntry>> parseResourcePack(std::span<const uint8_t> pack) {
  std::vector<ResourceEntry> entries;
  // No embedded pack parses as zero entries, not as a failure.
  if (pack.empty()) return entries;
  Reader r{pack};
  std::span<const uint8_t> magic;
  uint32_t count = 0;
  if (!r.take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 || !r.get(count))
    return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t pathLength = 0;
    uint64_t compressedSize = 0;
    std::span<const uint8_t> path;
    ResourceEntry e;
    // Any length that runs past the pack's end rejects the whole pack; e.compressed becomes a view
    // into pack, not a copy.
    if (!r.get(pathLength) || !r.take(pathLength, path) || !r.get(e.rawSize) || !r.get(compressedSize) ||
        !r.take(compressedSize, e.compressed))
      return std::nullopt;
    e.path.assign(path.begin(), path.end());
    if (!entries.empty() && !(entries.back().path < e.path)) return std::nullopt;  // sorted, unique
    entries.push_back(std::move(e));
  }
  // Trailing bytes after the last entry also make the pack malformed.
  if (r.at != pack.size()) return std::nullopt;
  return entries;
}

const ResourceEntry* lookupResource(const std::vector<ResourceEntry>& entries, std::string_view path) {
  auto find = [&](const std::string& p) -> const ResourceEntry* {
    auto it = std::lower_bound(entries.begin(), entries.end(), p, [](const auto& e, const auto& k) { return e.path < k; });
    return it != entries.end() && it->path == p ? &*it : nullptr;
  };
  // "/docs" tries "docs", then "docs.html", which matches; "" and "/" both become "index.html",
  // and a path matching nothing ends at "index.html".
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const std::string p = path.empty() ? "index.html" : std::string(path);
  for (const std::string& candidate : {p, p + ".html", p + "/index.html", std::string("index.html")})
    if (const ResourceEntry* e = find(candidate)) return e;
  return nullptr;
}

std::optional<std::vector<uint8_t>> decompressResource(const ResourceEntry& entry) {
  // The buffer holds exactly rawSize bytes, so data that expands further makes the decoder fail,
  // and the size check catches data that expands to fewer.
  std::vector<uint8_t> out(entry.rawSize);
  size_t size = out.size();
  if (BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != entry.rawSize)
    return std::nullopt;
  return out;
}

}  // namespace kp
