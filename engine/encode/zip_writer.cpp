/*
 * Writes a stored (uncompressed) ZIP forward into a byte sink, keeping in memory only one record
 * per member for the central directory. Every member passes through State::startMember, which
 * checks its name and records the running offset where its local header starts. `add` then writes
 * header and data at once, while `begin`, `write` and `end` stream the data and close it with a
 * data descriptor. `finish` emits the central directory from the kept records, followed by the end
 * record. The open and finished flags enforce the order: at most one streamed member open at a
 * time, and nothing after finish.
 */
#include "engine/encode/zip_writer.h"

#include <algorithm>
#include <set>

#include "engine/core/error.h"
#include "engine/encode/crc32.h"

namespace kp {
namespace {

// Every check uses >=, so no size or offset field ever holds the all-ones value, which readers
// treat as a ZIP64 marker.
constexpr uint64_t kLimit = 0xFFFFFFFFu;  // sizes and offsets must stay below, there is no ZIP64
constexpr const char* kTooBig = "ZIP maior que 4 GB (sem suporte a ZIP64)";
// Flag bit 11 marks names as UTF-8; bit 3 says the CRC and sizes follow the data in a descriptor.
constexpr uint16_t kUtf8Names = 0x0800, kHasDescriptor = 0x0008;

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
    // 4; anything else, such as a stray continuation byte, is rejected.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const uint8_t d = static_cast<uint8_t>(s[i + k]);
      if ((d >> 6) != 0x2) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates; e.g. C3 A7 gives n 2 and cp
    // (0xC3 & 0x1F) << 6 | 0x27 = 0xE7, which is accepted, while C0 80 decodes to 0, below 0x80,
    // and is rejected.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

struct DosStamp {
  uint16_t time = 0, date = 0;
};
DosStamp dosStamp(const ZipDate& d) {
  const int32_t year = std::clamp(d.year, 1980, 2107);
  // DOS time counts seconds in 2-second units, so 10:31:58 packs as 10·2048 + 31·32 + 29; the year
  // field is 7 bits counted from 1980, hence the clamp, with 2107 giving 127.
  return {static_cast<uint16_t>(d.hours * 2048 + d.minutes * 32 + d.seconds / 2),
          static_cast<uint16_t>((year - 1980) * 512 + d.month * 32 + d.day)};
}

struct Member {
  std::string name;
  DosStamp stamp;
  uint16_t flags = kUtf8Names;
  uint32_t crc = 0;
  uint64_t size = 0, offset = 0;
};

// The fields shared by the local header (from offset 4) and the central record (from offset 6).
void putCommon(std::vector<uint8_t>& out, const Member& m, bool withSizes) {
  // Version needed is 2.0; both size fields get the same value because the data is stored
  // uncompressed.
  put16(out, 20);
  put16(out, m.flags);
  put16(out, 0);  // stored
  put16(out, m.stamp.time);
  put16(out, m.stamp.date);
  put32(out, withSizes ? m.crc : 0);
  put32(out, withSizes ? static_cast<uint32_t>(m.size) : 0);
  put32(out, withSizes ? static_cast<uint32_t>(m.size) : 0);
  put16(out, static_cast<uint32_t>(m.name.size()));
  put16(out, 0);  // extra field
}

}  // namespace

std::string zipEntryName(std::string_view given) {
  std::string name(given);
  std::replace(name.begin(), name.end(), '\\', '/');
  // Strips leading slashes; a name made only of slashes ends up empty and is rejected just below.
  name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
  if (name.empty() || name.find("..") != std::string::npos || name.size() > 0xFFFF || !isUtf8(name))
    throw UserError("nome inválido ou repetido no ZIP: " + std::string(given));
  return name;
}

struct ZipWriter::State {
  ByteSink sink;
  std::vector<Member> members;
  std::set<std::string> names;
  uint64_t offset = 0;  // bytes written so far
  bool open = false, finished = false;

  void emit(std::span<const uint8_t> bytes) {
    sink(bytes);
    offset += bytes.size();
  }
  void startMember(std::string_view given, const ZipDate& date, uint16_t extraFlags) {
    if (open || finished) throw std::logic_error("ZipWriter: member started out of order");
    // The recorded offset is the byte count before this member's local header, which its central
    // record later points back to.
    Member m{zipEntryName(given), dosStamp(date), static_cast<uint16_t>(kUtf8Names | extraFlags), 0, 0, offset};
    // Duplicates are judged after normalisation, so a\b.png followed by /a/b.png fails here.
    if (!names.insert(m.name).second) throw UserError("nome inválido ou repetido no ZIP: " + std::string(given));
    // Keeps the member count below 0xFFFF so the 16-bit counts in the end record cannot wrap.
    if (m.offset >= kLimit || members.size() >= 0xFFFF) throw UserError(kTooBig);
    members.push_back(std::move(m));
  }
  void writeLocalHeader(bool withSizes) {
    const Member& m = members.back();
    std::vector<uint8_t> h;
    put32(h, 0x04034B50);
    putCommon(h, m, withSizes);
    h.insert(h.end(), m.name.begin(), m.name.end());
    emit(h);
  }
  void appendData(std::span<const uint8_t> bytes) {
    Member& m = members.back();
    // Checked before anything changes, so a refused piece leaves the CRC, the size and the output
    // untouched.
    if (m.size + bytes.size() >= kLimit) throw UserError(kTooBig);
    m.crc = crc32Update(m.crc, bytes);
    m.size += bytes.size();
    emit(bytes);
  }
};

ZipWriter::ZipWriter(ByteSink sink) : state_(std::make_unique<State>()) { state_->sink = std::move(sink); }
ZipWriter::~ZipWriter() = default;

void ZipWriter::add(std::string_view name, std::span<const uint8_t> bytes, const ZipDate& date) {
  State& s = *state_;
  s.startMember(name, date, 0);
  if (bytes.size() >= kLimit) throw UserError(kTooBig);
  s.members.back().crc = crc32(bytes);
  s.members.back().size = bytes.size();
  s.writeLocalHeader(true);
  s.emit(bytes);
}

void ZipWriter::begin(std::string_view name, const ZipDate& date) {
  State& s = *state_;
  s.startMember(name, date, kHasDescriptor);
  s.writeLocalHeader(false);
  s.open = true;
}

void ZipWriter::write(std::span<const uint8_t> bytes) {
  if (!state_->open) throw std::logic_error("ZipWriter: write without begin");
  state_->appendData(bytes);
}

void ZipWriter::end() {
  State& s = *state_;
  if (!s.open) throw std::logic_error("ZipWriter: end without begin");
  s.open = false;
  const Member& m = s.members.back();
  std::vector<uint8_t> d;
  // 16 bytes: signature, the CRC carried across all write calls, then compressed and uncompressed
  // size, which are equal for stored data.
  put32(d, 0x08074B50);
  put32(d, m.crc);
  put32(d, static_cast<uint32_t>(m.size));
  put32(d, static_cast<uint32_t>(m.size));
  s.emit(d);
}

void ZipWriter::finish() {
  State& s = *state_;
  if (s.open || s.finished) throw std::logic_error("ZipWriter: finish out of order");
  s.finished = true;
  const uint64_t directoryOffset = s.offset;
  std::vector<uint8_t> dir;
  for (const Member& m : s.members) {
    put32(dir, 0x02014B50);
    put16(dir, 20);  // made by
    putCommon(dir, m, true);
    put16(dir, 0);  // comment
    put16(dir, 0);  // disk
    put16(dir, 0);  // internal attributes
    put32(dir, 0);  // external attributes
    put32(dir, static_cast<uint32_t>(m.offset));
    dir.insert(dir.end(), m.name.begin(), m.name.end());
  }
  // Checked before emitting, so an oversized directory throws without writing any of the directory
  // or the end record.
  if (directoryOffset >= kLimit || directoryOffset + dir.size() >= kLimit) throw UserError(kTooBig);
  const uint32_t count = static_cast<uint32_t>(s.members.size());
  const uint32_t dirSize = static_cast<uint32_t>(dir.size());
  // End record of 22 bytes: no disk spanning, the same count twice, and no comment.
  put32(dir, 0x06054B50);
  put16(dir, 0);
  put16(dir, 0);
  put16(dir, count);
  put16(dir, count);
  put32(dir, dirSize);
  put32(dir, static_cast<uint32_t>(directoryOffset));
  put16(dir, 0);
  s.emit(dir);
}

std::vector<uint8_t> buildZip(std::span<const ZipEntry> entries) {
  std::vector<uint8_t> out;
  ZipWriter zip(appendTo(out));
  for (const ZipEntry& e : entries) zip.add(e.name, e.bytes, e.date);
  zip.finish();
  return out;
}

}  // namespace kp
