// The arguments of a `kolmipro` subcommand, read one way by every command: flags with a value
// (`--dpi 300`, the last one given wins), switches (`--remover-fundo`) and plain words (the input
// files). A flag's value is the next argument unless that one is itself a flag (`-o`, `--cor`), so a
// forgotten value is reported instead of swallowing the next option; negative numbers ("-0,5") are
// values. Unknown flags and extra words are refused. Numbers accept a decimal comma or point and are
// checked against their range with one wording. Errors are `kp::UserError` with one Portuguese line;
// those about the arguments are `UsageError`.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/error.h"

namespace kp::cli {

// A refusal of the arguments themselves (unknown flag, missing value, out of range): the command
// exits 2 instead of 1, so scripts tell a wrong call from a refused file.
class UsageError : public UserError {
 public:
  using UserError::UserError;
};

struct Flag {
  std::vector<std::string> names;  // "-o", "--saida": spellings of the same flag; names[0] is the one reported
  bool takesValue = true;          // false for a switch
};

class Args {
 public:
  // `command` names the subcommand in messages ("halftone"); `maxWords` is how many plain words it takes.
  Args(std::string command, const std::vector<std::string>& args, std::vector<Flag> flags, size_t maxWords = 1);

  [[nodiscard]] const std::vector<std::string>& words() const { return words_; }
  // The plain word at `index`, or "" when fewer were given.
  [[nodiscard]] std::string word(size_t index) const { return index < words_.size() ? words_[index] : ""; }
  [[nodiscard]] bool has(const std::string& flag) const;  // any spelling of `flag`
  // The last value given for `flag` (any spelling), if it was given.
  [[nodiscard]] std::optional<std::string> value(const std::string& flag) const;
  [[nodiscard]] std::string value(const std::string& flag, const std::string& fallback) const {
    return value(flag).value_or(fallback);
  }
  // The value of `flag` read as a number in [min, max] (see parseNumber, checkRange); `fallback` when absent.
  [[nodiscard]] double number(const std::string& flag, double min, double max, double fallback) const;
  [[nodiscard]] std::optional<double> number(const std::string& flag, double min, double max) const;
  // Every (flag as reported, value) given, in command-line order; switches have an empty value.
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& given() const { return given_; }
  // "Argumento inesperado: X (veja kolmipro CMD --help)" wording, for a command's own refusals.
  [[nodiscard]] std::string seeHelp() const { return "(veja kolmipro " + command_ + " --help)"; }

 private:
  [[nodiscard]] const Flag* find(const std::string& name) const;
  std::string command_;
  std::vector<Flag> flags_;
  std::vector<std::string> words_;
  std::vector<std::pair<std::string, std::string>> given_;
};

// A number written with a decimal comma or point ("0,5", "-1", "1e3"); "Valor inválido para FLAG: X."
// for anything else (empty, trailing characters, not finite).
[[nodiscard]] double parseNumber(const std::string& text, const std::string& flag);

// "Valor fora do permitido para FLAG: X (de MIN a MAX)." unless min <= value <= max; bounds written
// with a decimal comma.
void checkRange(double value, double min, double max, const std::string& flag, const std::string& text);

// The bytes of an input file named on the command line, at most `maxBytes` of them. The messages:
// "Não foi possível ler o arquivo "X"." (missing, unreadable), ""X" é uma pasta, não um arquivo." and
// "Arquivo grande demais: "X" passa de N MB." (N = maxBytes in MiB).
[[nodiscard]] std::vector<uint8_t> readInputFile(const std::string& path, int64_t maxBytes);

// The same as text, for SVG and JSON files.
[[nodiscard]] std::string readInputText(const std::string& path, int64_t maxBytes);

}  // namespace kp::cli
