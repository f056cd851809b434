/*
 * Tests the ZIP writer by parsing its output back with a minimal reader. The reader starts from
 * the end record and checks each central record against its local header, its data descriptor and
 * the CRC of its data. The tests cover whole members with name normalisation and date clamping, a
 * streamed member followed by a whole one, and names the writer must refuse.
 */
#include "engine/encode/zip_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/error.h"
#include "engine/encode/crc32.h"

namespace kp {
namespace {

// Little-endian reads; le32 joins two le16 halves.
uint32_t le16(const std::vector<uint8_t>& z, size_t at) { return z[at] | uint32_t{z[at + 1]} << 8; }
uint32_t le32(const std::vector<uint8_t>& z, size_t at) { return le16(z, at) | le16(z, at + 2) << 16; }

struct ReadMember {
  std::string name;
  uint16_t flags = 0, time = 0, date = 0;
  std::vector<uint8_t> data;
};

// A small reader that trusts nothing but the end record: every central record must agree with
// its local header (and data descriptor), and every CRC with the data.
std::vector<ReadMember> readZip(const std::vector<uint8_t>& z) {
  std::vector<ReadMember> out;
  EXPECT_GE(z.size(), 22u);
  // The writer adds no archive comment, so the 22-byte end record sits exactly at the end.
  const size_t end = z.size() - 22;
  EXPECT_EQ(le32(z, end), 0x06054B50u);
  const uint32_t count = le16(z, end + 10), dirSize = le32(z, end + 12), dirAt = le32(z, end + 16);
  EXPECT_EQ(le16(z, end + 8), count);
  // The central directory must end exactly where the end record begins.
  EXPECT_EQ(size_t{dirAt} + dirSize, end);
  size_t at = dirAt;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(le32(z, at), 0x02014B50u);
    EXPECT_EQ(le16(z, at + 4), 20u);
    EXPECT_EQ(le16(z, at + 10), 0u);  // stored
    // Central record offsets: CRC at 16, sizes at 20 and 24, name length at 28, local header
    // offset at 42, name at 46.
    const uint32_t crc = le32(z, at + 16), size = le32(z, at + 20), nameLen = le16(z, at + 28), local = le32(z, at + 42);
    EXPECT_EQ(le32(z, at + 24), size);
    ReadMember m{std::string(z.begin() + at + 46, z.begin() + at + 46 + nameLen), uint16_t(le16(z, at + 8)),
                 uint16_t(le16(z, at + 12)), uint16_t(le16(z, at + 14)), {}};
    EXPECT_EQ(le32(z, local), 0x04034B50u);
    EXPECT_EQ(le16(z, local + 6), m.flags);
    EXPECT_EQ(le16(z, local + 10), m.time);
    EXPECT_EQ(le16(z, local + 12), m.date);
    EXPECT_EQ(std::string(z.begin() + local + 30, z.begin() + local + 30 + nameLen), m.name);
    // The local header is 30 fixed bytes plus the name, with no extra field.
    const size_t dataAt = local + 30 + nameLen;
    m.data.assign(z.begin() + dataAt, z.begin() + dataAt + size);
    EXPECT_EQ(crc32(m.data), crc);
    const bool descriptor = m.flags & 0x0008;
    // When flag bit 3 is set, the local header holds zeros and the real values must appear in the
    // 16-byte descriptor right after the data.
    EXPECT_EQ(le32(z, local + 14), descriptor ? 0 : crc);
    EXPECT_EQ(le32(z, local + 18), descriptor ? 0 : size);
    if (descriptor) {
      EXPECT_EQ(le32(z, dataAt + size), 0x08074B50u);
      EXPECT_EQ(le32(z, dataAt + size + 4), crc);
      EXPECT_EQ(le32(z, dataAt + size + 8), size);
    }
    out.push_back(m);
    // Records carry no extra field or comment, so the next one starts right after the name.
    at += 46 + nameLen;
  }
  return out;
}

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ZipWriter, MembersParseBackWithNamesDatesAndCrcs) {
  const std::vector<ZipEntry> entries = {
      {"gang-sheet-parte1.png", std::vector<uint8_t>(70000, 7), {2026, 12, 14, 10, 31, 58}},
      {"pasta\\peças — ç.txt", bytesOf("olá"), {1975, 1, 2, 0, 0, 1}},
      {"/LEIA-ME.txt", bytesOf("Gang Sheet — KolmiPro"), {}},
      {"vazio", {}, {2107, 12, 31, 23, 59, 59}},
  };
  const std::vector<ReadMember> got = readZip(buildZip(entries));
  ASSERT_EQ(got.size(), 4u);
  const char* names[] = {"gang-sheet-parte1.png", "pasta/peças — ç.txt", "LEIA-ME.txt", "vazio"};
  // 58 seconds are stored as 29; a year before 1980 clamps to year field 0; the default date gives
  // 1·32 + 1; the last year allowed gives 127.
  const uint16_t times[] = {10 * 2048 + 31 * 32 + 29, 0, 0, 23 * 2048 + 59 * 32 + 29};
  const uint16_t dates[] = {46 * 512 + 12 * 32 + 14, 0 * 512 + 1 * 32 + 2, 0 * 512 + 1 * 32 + 1, 127 * 512 + 12 * 32 + 31};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, names[i]);
    // All four entries go through add, so only the UTF-8 flag is set.
    EXPECT_EQ(got[i].flags, 0x0800);
    EXPECT_EQ(got[i].time, times[i]) << i;
    EXPECT_EQ(got[i].date, dates[i]) << i;
    EXPECT_EQ(got[i].data, entries[i].bytes);
  }
}

TEST(ZipWriter, StreamedMemberCarriesADescriptor) {
  std::vector<uint8_t> z;
  ZipWriter zip(appendTo(z));
  zip.begin("parte 1.png", {2026, 1, 1});
  std::vector<uint8_t> whole;
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> piece(1000 + i, uint8_t(i));
    zip.write(piece);
    whole.insert(whole.end(), piece.begin(), piece.end());
  }
  zip.end();
  zip.add("LEIA-ME.txt", bytesOf("x"), {2026, 1, 1});
  zip.finish();
  const std::vector<ReadMember> got = readZip(z);
  ASSERT_EQ(got.size(), 2u);
  // 0x0808 is the UTF-8 flag plus the descriptor bit, which only the streamed member gets.
  EXPECT_EQ(got[0].flags, 0x0808);
  EXPECT_EQ(got[0].data, whole);
  EXPECT_EQ(got[1].flags, 0x0800);
}

TEST(ZipWriter, RefusesBadOrRepeatedNames) {
  // Returns the message of the first UserError, or nullopt when every name was accepted.
  auto failureOf = [](std::vector<std::string> names) -> std::optional<std::string> {
    try {
      std::vector<uint8_t> z;
      ZipWriter zip(appendTo(z));
      for (const std::string& n : names) zip.add(n, {}, {});
      return std::nullopt;
    } catch (const UserError& e) {
      return e.what();
    }
  };
  EXPECT_EQ(failureOf({"a.png", "b.png"}), std::nullopt);
  EXPECT_EQ(failureOf({""}), "nome inválido ou repetido no ZIP: ");
  // The message quotes the name as given, before normalisation.
  EXPECT_EQ(failureOf({"//"}), "nome inválido ou repetido no ZIP: //");
  EXPECT_EQ(failureOf({"a/../b.png"}), "nome inválido ou repetido no ZIP: a/../b.png");
  // Both names normalise to a/b.png, so the second one fails as a repeat.
  EXPECT_EQ(failureOf({"a\\b.png", "/a/b.png"}), "nome inválido ou repetido no ZIP: /a/b.png");
  EXPECT_EQ(failureOf({"x\xff.png"}), "nome inválido ou repetido no ZIP: x\xff.png");
}

}  // namespace
}  // namespace kp
