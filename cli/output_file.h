// Files written by the `kolmipro` commands. The bytes go to a temporary file beside the target (same
// folder, so the final rename never crosses file systems) that is renamed over the target only when
// everything was written and closed: a refused run, a full disk or a failed write never leaves a
// partial file at the target and never touches the file that already stood there. The new file gets
// the usual permissions (0666 less the umask). Errors are `kp::UserError` with one Portuguese line.
#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "engine/encode/byte_sink.h"

namespace kp::cli {

class OutputFile {
 public:
  // Creates the temporary file. Throws "Não foi possível criar "X"." when the folder is missing or
  // not writable, and ""X" é uma pasta, não um arquivo." when the target is a folder.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // without commit(): the temporary file is removed

  void write(std::span<const uint8_t> bytes);  // throws "Falha ao gravar "X"." (disk full…)
  void write(std::string_view text);
  [[nodiscard]] ByteSink sink();  // write(), for the engine's encoders; valid while this object lives
  void commit();                  // flushes, closes and renames over the target; throws as write()

 private:
  [[noreturn]] void fail();
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
};

// The whole of `text` written to `path` through an OutputFile.
void writeOutputFile(const std::string& path, std::string_view text);

}  // namespace kp::cli
