/*
 * OutputFile keeps an open stdio stream on a mkstemp file beside the target. write() and the
 * sink() lambda append to it, and only commit() renames it over path_. fail() and the destructor
 * both close and delete the temporary, so an exception anywhere before commit leaves the target
 * untouched. After commit or fail, file_ is null and temp_ empty, so a later write throws.
 */
#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/error.h"

namespace kp::cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(path_, error)) throw UserError("\"" + path_ + "\" é uma pasta, não um arquivo.");
  const fs::path target(path_);
  // A bare name such as "out.zip" has no parent path, so the temporary goes into ".", the folder
  // the target will land in.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string hidden(".");
  hidden += target.filename().string();
  hidden += ".kp-XXXXXX";
  const std::string name = (folder / hidden).string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw UserError("Não foi possível criar \"" + path_ + "\".");
  temp_ = pattern.data();
  // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
  // the file ends up 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  // The descriptor is still ours here, and a throwing constructor runs no destructor, so both are
  // cleaned up before the throw.
  if (!file_) {
    ::close(fd);
    std::remove(temp_.c_str());
    throw UserError("Não foi possível criar \"" + path_ + "\".");
  }
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!temp_.empty()) std::remove(temp_.c_str());
}

void OutputFile::fail() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
  temp_.clear();
  throw UserError("Falha ao gravar \"" + path_ + "\".");
}

void OutputFile::write(std::span<const uint8_t> bytes) {
  if (!file_) fail();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
}

void OutputFile::write(std::string_view text) {
  write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ByteSink OutputFile::sink() {
  return [this](std::span<const uint8_t> bytes) { write(bytes); };
}

void OutputFile::commit() {
  if (!file_) fail();
  // A full disk often shows only at the flush or the close, so both are checked before the rename.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) fail();
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) fail();
  temp_.clear();
}

void writeOutputFile(const std::string& path, std::string_view text) {
  OutputFile out(path);
  out.write(text);
  out.commit();
}

}  // namespace kp::cli
