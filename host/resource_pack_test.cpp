/*
 * Tests the resource pack on a six-file sample: every file survives the round trip, lookup follows
 * the exact, ".html", "/index.html" and application-page order, and truncated, padded or
 * relabelled packs are refused. A last test pins contentTypeFor's name table, its fallback to
 * content sniffing for a name without a known extension, and isHtmlContentType.
 */
#include "host/resource_pack.h"

#include <gtest/gtest.h>

#include "host/content_type.h"

namespace kp {
namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> samplePack() {
  // 300000 bytes of a repeating byte pattern, large and compressible; the empty file covers a
  // zero-length entry.
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * 7919) >> 3);
  return buildResourcePack({{"index.html", bytesOf("<!doctype html><p>app")},
                            {"assets/main.js", bytesOf("export const x = 1")},
                            {"docs.html", bytesOf("<p>docs")},
                            {"help/index.html", bytesOf("<p>help")},
                            {"ort/ort.wasm", big},
                            {"empty.txt", {}}},
                           5);
}

TEST(ResourcePack, RoundTripsEveryFileExactly) {
  const auto pack = samplePack();
  const auto entries = parseResourcePack(pack);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 6u);
  for (const auto& e : *entries) {
    const auto body = decompressResource(e);
    ASSERT_TRUE(body) << e.path;
    EXPECT_EQ(body->size(), e.rawSize);
  }
  EXPECT_EQ(*decompressResource(*lookupResource(*entries, "/assets/main.js")), bytesOf("export const x = 1"));
  // The whole pack must stay under a quarter of that one file's raw size, which holds only because
  // each file is compressed.
  EXPECT_LT(pack.size(), 300000u / 4);  // the repetitive wasm stand-in compresses
}

TEST(ResourcePack, LookupOrderEndsAtTheApplicationPage) {
  const auto pack = samplePack();
  const auto entries = *parseResourcePack(pack);
  // "/help" misses "help" and "help.html" before reaching "help/index.html"; "/../index.html" is
  // looked up as "../index.html", matches nothing and falls back to the application page.
  const std::pair<const char*, const char*> cases[] = {
      {"", "index.html"},          {"/", "index.html"},          {"/index.html", "index.html"},
      {"/docs", "docs.html"},      {"/help", "help/index.html"}, {"/gang", "index.html"},
      {"/assets/none.js", "index.html"}, {"/ort/ort.wasm", "ort/ort.wasm"}, {"/../index.html", "index.html"},
  };
  for (const auto& [path, expected] : cases) {
    const ResourceEntry* e = lookupResource(entries, path);
    ASSERT_NE(e, nullptr) << path;
    EXPECT_EQ(e->path, expected) << path;
  }
  // With no entries even the final fallback misses, the only way to get null.
  EXPECT_EQ(lookupResource({}, "/index.html"), nullptr);
}

TEST(ResourcePack, RefusesDamagedPacks) {
  auto pack = samplePack();
  // An empty span counts as an empty pack, so this parses.
  EXPECT_TRUE(parseResourcePack({}));  // nothing embedded
  // Dropping the last byte cuts the final entry's compressed data short and fails its length
  // check.
  EXPECT_FALSE(parseResourcePack(std::span(pack).first(pack.size() - 1)));
  // One appended byte fails the end-of-pack check.
  auto extra = pack;
  extra.push_back(0);
  EXPECT_FALSE(parseResourcePack(extra));
  auto magic = pack;
  magic[0] = 'X';
  EXPECT_FALSE(parseResourcePack(magic));
}

TEST(ContentType, ExplicitTableThenSniffing) {
  // The ".JS" path expects the JavaScript type, so the extension match ignores case.
  const std::pair<const char*, const char*> byName[] = {
      {"index.html", "text/html; charset=utf-8"}, {"a/b.JS", "text/javascript; charset=utf-8"},
      {"w.mjs", "text/javascript; charset=utf-8"}, {"s.css", "text/css; charset=utf-8"},
      {"ort.wasm", "application/wasm"},            {"icon.svg", "image/svg+xml"},
      {"p.png", "image/png"},                      {"m.json", "application/json"},
      {"bg/face-rfb320.onnx", "application/octet-stream"}, {"f.woff2", "font/woff2"},
      {"bg/MODEL-LICENSES.txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [path, type] : byName) EXPECT_EQ(contentTypeFor(path, {}), type) << path;
  // "assets/blob" has no extension, so the type comes from the bytes alone.
  const auto sniffed = [](std::string_view content) {
    return std::string(contentTypeFor("assets/blob", bytesOf(content)));
  };
  EXPECT_EQ(sniffed(std::string("\0asm\1\0\0\0", 8)), "application/wasm");
  EXPECT_EQ(sniffed("\x89PNG\r\n\x1a\nrest"), "image/png");
  EXPECT_EQ(sniffed("  \n<!DOCTYPE html><html>"), "text/html; charset=utf-8");
  EXPECT_EQ(sniffed("<svg xmlns='x'/>"), "image/svg+xml");
  EXPECT_EQ(sniffed("plain bytes"), "application/octet-stream");
  EXPECT_TRUE(isHtmlContentType(contentTypeFor("x.html", {})));
  EXPECT_FALSE(isHtmlContentType(contentTypeFor("x.js", {})));
}

}  // namespace
}  // namespace kp
