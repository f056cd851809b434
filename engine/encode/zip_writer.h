// ZIP packages of print files: stored members (PNG parts are already compressed), UTF-8 names,
// DOS dates, no ZIP64. Written forward only into a `ByteSink`; memory holds just the central
// directory, so a package of several large parts never exists whole.
// A member given whole (`add`) carries its CRC-32 and sizes in its local header. A member streamed
// in pieces (`begin`/`write`/`end`, e.g. a PNG part coming out of the PNG writer) has zeros there,
// flag bit 3 set and a data descriptor (signature, CRC-32, sizes) after its data; the central
// directory always has the true values. Stored members with descriptors are read by Info-ZIP,
// Python's zipfile, libarchive and the desktop systems' own archive tools.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encode/byte_sink.h"

namespace kp {

// Local date and time of a member; years before 1980 become 1980 and after 2107 become 2107.
struct ZipDate {
  int32_t year = 1980, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0;
  bool operator==(const ZipDate&) const = default;
};

// Backslashes become "/" and leading "/" go; fails ("nome inválido ou repetido no ZIP: {nome}")
// for an empty name, one containing "..", one that is not UTF-8 or is longer than 65,535 bytes.
[[nodiscard]] std::string zipEntryName(std::string_view name);

class ZipWriter {
 public:
  explicit ZipWriter(ByteSink sink);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void add(std::string_view name, std::span<const uint8_t> bytes, const ZipDate& date);
  void begin(std::string_view name, const ZipDate& date);
  void write(std::span<const uint8_t> bytes);
  void end();
  // Central directory and end record; no member may follow.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct ZipEntry {
  std::string name;
  std::vector<uint8_t> bytes;
  ZipDate date;
};
[[nodiscard]] std::vector<uint8_t> buildZip(std::span<const ZipEntry> entries);

}  // namespace kp
