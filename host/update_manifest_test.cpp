/*
 * Pins the manifest parser, date normalization, trusted-comment reading and content-length parsing
 * to fixed inputs; every refusal must be an UpdateError, not a partial result.
 */
#include "host/update_manifest.h"

#include <gtest/gtest.h>

#include "host/update_error.h"
#include "host/update_http.h"

namespace kp {
namespace {

TEST(UpdateManifest, ReadsThePlatformsOffer) {
  // Two platforms show that only the requested key is read. The BEL escape checks that control
  // characters are dropped while accented letters and the line feed stay.
  const UpdateInfo info = parseUpdateManifest(R"({
    "version": "0.1.5", "notes": "Correções\u0007 e\nmelhorias", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {"windows-x86_64": {"url": "https://w", "signature": "s1"},
                  "linux-x86_64": {"url": "https://example.invalid/p.run", "signature": "c2ln"}}})",
                                              "linux-x86_64");
  EXPECT_EQ(info.version, "0.1.5");
  EXPECT_EQ(info.notes, "Correções e\nmelhorias");
  EXPECT_EQ(info.date, "2026-12-01 10:00:00 +00:00");
  EXPECT_EQ(info.url, "https://example.invalid/p.run");
  EXPECT_EQ(info.signature, "c2ln");
  const UpdateInfo bare = parseUpdateManifest(
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s"}}})", "linux-x86_64");
  EXPECT_FALSE(bare.notes);
  EXPECT_FALSE(bare.date);
}

TEST(UpdateManifest, RefusesBadManifests) {
  // In order: not JSON, an array root, no version, no entry for the platform, an http address, no
  // signature, and a numeric version.
  const char* bad[] = {
      "not json", "[]", R"({"platforms":{}})",
      R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"https://x","signature":"s"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"http://x/p","signature":"s"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x/p"}}})",
      R"({"version":1,"platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s"}}})",
  };
  for (const char* json : bad) EXPECT_THROW((void)parseUpdateManifest(json, "linux-x86_64"), UpdateError) << json;
  // One byte over the cap is refused on size alone.
  EXPECT_THROW((void)parseUpdateManifest(std::string(kMaxManifestBytes + 1, ' '), "linux-x86_64"), UpdateError);
}

TEST(UpdateManifest, PublicationDates) {
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-01T10:00:00Z", "2026-12-01 10:00:00 +00:00"},
      {"2026-12-01T10:00:00.250-03:00", "2026-12-01 10:00:00.250 -03:00"},
      {"2026-12-01 10:00:00+05:30", "2026-12-01 10:00:00 +05:30"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(formatPubDate(in), out) << in;
  // Refused: empty text, a date alone, a time without a zone, another layout, and an offset
  // lacking its colon.
  for (const char* bad : {"", "2026-12-01", "2026-12-01T10:00:00", "01/12/2026 10:00", "2026-12-01T10:00:00+0300"})
    EXPECT_FALSE(formatPubDate(bad)) << bad;
}

TEST(UpdateManifest, SignedVersionComesFromTheTrustedComment) {
  EXPECT_EQ(signedVersion("timestamp:1797314904\tfile:p.run\tversion:0.1.5"), "0.1.5");
  EXPECT_EQ(signedVersion("version:2.0.0-rc.1 file:x"), "2.0.0-rc.1");
  EXPECT_FALSE(signedVersion("timestamp:1797314904\tfile:p.run"));
  // "myversion:" fails because the field must begin with "version:".
  EXPECT_FALSE(signedVersion("myversion:1.0.0"));
}

TEST(ContentLength, PlainDecimalWithOptionalPlus) {
  EXPECT_EQ(parseContentLength("1234"), 1234u);
  EXPECT_EQ(parseContentLength("+7"), 7u);
  // Expects refusal of empty text, a lone sign, a negative, trailing letters, an inner space and a
  // value beyond 64 bits.
  for (const char* bad : {"", "+", "-1", "12a", "1 2", "99999999999999999999"}) EXPECT_FALSE(parseContentLength(bad)) << bad;
}

}  // namespace
}  // namespace kp
