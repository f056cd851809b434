// The interface's files travel inside the executable as one pack built by kp-embed at build time:
// a small index followed by each file Brotli-compressed on its own, so a request decompresses only
// the file it asks for. Pack layout (little-endian): "KPRES1\n\0", u32 count, then per entry
// u32 pathLength, path bytes (no leading "/"), u64 rawSize, u64 compressedSize, compressed bytes.
// Entries are sorted by path; the parser checks every length against the pack's end.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

struct ResourceEntry {
  std::string path;                       // "index.html", "assets/main-3f2a.js"
  std::span<const uint8_t> compressed;    // borrowed from the pack
  uint64_t rawSize = 0;
};

struct ResourceFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

/** One file ready for a pack. */
struct PackedFile {
  std::string path;
  uint64_t rawSize = 0;
  std::vector<uint8_t> compressed;
};

/** `quality` is Brotli's 0..11. */
[[nodiscard]] PackedFile packFile(const ResourceFile& file, int quality);

/** The pack of `files` in path order. */
[[nodiscard]] std::vector<uint8_t> writeResourcePack(std::vector<PackedFile> files);

/** packFile for each, then writeResourcePack. */
[[nodiscard]] std::vector<uint8_t> buildResourcePack(const std::vector<ResourceFile>& files, int quality);

/** Null when the bytes are not a well-formed pack. An empty span is an empty pack. */
[[nodiscard]] std::optional<std::vector<ResourceEntry>> parseResourcePack(std::span<const uint8_t> pack);

/** The entry serving request path `path` (already percent-decoded): P, P + ".html", P + "/index.html",
    else "index.html"; null only when the pack has no "index.html" either. */
[[nodiscard]] const ResourceEntry* lookupResource(const std::vector<ResourceEntry>& entries, std::string_view path);

/** The file's bytes, or null when the entry does not decompress to exactly `rawSize` bytes. */
[[nodiscard]] std::optional<std::vector<uint8_t>> decompressResource(const ResourceEntry& entry);

}  // namespace kp
