/*
 * Splits a subcommand's arguments in one left-to-right pass into plain words and (reported name,
 * value) pairs, always recording a flag under its names[0]. The lookups resolve whatever spelling
 * they are asked for to that same Flag, so any spelling finds any other. value() scans backwards,
 * so the last occurrence wins, and number() adds parseNumber and checkRange on top of it.
 * readInputFile reads a whole file after refusing directories and files over maxBytes, and
 * readInputText reuses it.
 */
#include "cli/args.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/number_text.h"
#include "engine/core/error.h"

namespace kp::cli {
namespace {

// "-o", "--cor", "-x": a flag. "-1", "-0,5", "-.5", "-" (standard input, by convention): a value.
bool looksLikeFlag(const std::string& arg) {
  // Under two characters or no leading dash is a value, so a lone "-" becomes a word.
  if (arg.size() < 2 || arg[0] != '-') return false;
  const char c = arg[1];
  // A digit, comma or point after the dash makes a number: "-0,5" and "-.5" are values, "-x" is a
  // flag.
  return !(std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.');
}

}  // namespace

Args::Args(std::string command, const std::vector<std::string>& args, std::vector<Flag> flags, size_t maxWords)
    : command_(std::move(command)), flags_(std::move(flags)) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!looksLikeFlag(arg)) {
      // With maxWords 0 every plain word is refused.
      if (words_.size() >= maxWords) throw UsageError("Argumento inesperado: " + arg + " " + seeHelp());
      words_.push_back(arg);
      continue;
    }
    const Flag* flag = find(arg);
    if (!flag) throw UsageError("Argumento inesperado: " + arg + " " + seeHelp());
    if (!flag->takesValue) {
      // Stored under names[0], so has() and value() match it whatever spelling was typed.
      given_.emplace_back(flag->names[0], "");
      continue;
    }
    // "--dpi -o x.png" fails here instead of taking "-o" as the dpi.
    if (i + 1 >= args.size() || looksLikeFlag(args[i + 1])) throw UsageError("Falta o valor de " + arg + ".");
    // ++i consumes the value so the loop never sees it as a word.
    given_.emplace_back(flag->names[0], args[++i]);
  }
}

const Flag* Args::find(const std::string& name) const {
  for (const Flag& f : flags_)
    if (std::find(f.names.begin(), f.names.end(), name) != f.names.end()) return &f;
  return nullptr;
}

bool Args::has(const std::string& flag) const {
  const Flag* f = find(flag);
  return f && std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == f->names[0]; });
}

std::optional<std::string> Args::value(const std::string& flag) const {
  const Flag* f = find(flag);
  if (!f) return std::nullopt;
  // Backward scan: "--saida a.png -o b.png" yields "b.png".
  for (auto g = given_.rbegin(); g != given_.rend(); ++g)
    if (g->first == f->names[0]) return g->second;
  return std::nullopt;
}

std::optional<double> Args::number(const std::string& flag, double min, double max) const {
  const std::optional<std::string> text = value(flag);
  if (!text) return std::nullopt;
  // find cannot be null here, since value() returned text only for a known flag.
  const double v = parseNumber(*text, find(flag)->names[0]);
  checkRange(v, min, max, find(flag)->names[0], *text);
  return v;
}

double Args::number(const std::string& flag, double min, double max, double fallback) const {
  return number(flag, min, max).value_or(fallback);
}

double parseNumber(const std::string& text, const std::string& flag) {
  std::string plain = text;
  // "0,25" becomes "0.25"; "1,2,3" becomes "1.2.3" and fails on its trailing characters.
  std::replace(plain.begin(), plain.end(), ',', '.');
  char* end = nullptr;
  // Empty or leading-space text is forced to NaN, because strtod would skip the whitespace; end
  // then stays null but is never read.
  const double v = plain.empty() || std::isspace(static_cast<unsigned char>(plain[0])) ? NAN : std::strtod(plain.c_str(), &end);
  // isfinite refuses "nan", "inf" and the overflow of "1e999"; *end refuses trailers such as
  // "12cm".
  if (!std::isfinite(v) || *end != '\0') throw UsageError("Valor inválido para " + flag + ": " + text + ".");
  return v;
}

void checkRange(double value, double min, double max, const std::string& flag, const std::string& text) {
  if (value >= min && value <= max) return;
  throw UsageError("Valor fora do permitido para " + flag + ": " + text + " (de " + formatBrNumber(min, 0, 6) + " a " +
                  formatBrNumber(max, 0, 6) + ").");
}

std::vector<uint8_t> readInputFile(const std::string& path, int64_t maxBytes) {
  std::error_code error;
  // The error_code overload makes a failed stat count as "not a directory" instead of throwing.
  if (std::filesystem::is_directory(path, error)) throw UserError("\"" + path + "\" é uma pasta, não um arquivo.");
  const std::string unreadable = "Não foi possível ler o arquivo \"" + path + "\".";
  // Opening at the end lets tellg give the size without reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw UserError(unreadable);
  const std::streamoff size = in.tellg();
  if (size < 0) throw UserError(unreadable);
  if (size > maxBytes)
    throw UserError("Arquivo grande demais: \"" + path + "\" passa de " + std::to_string(maxBytes >> 20) + " MB.");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Rewind to the start before reading everything in one call.
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw UserError(unreadable);
  return bytes;
}

std::string readInputText(const std::string& path, int64_t maxBytes) {
  const std::vector<uint8_t> bytes = readInputFile(path, maxBytes);
  return {bytes.begin(), bytes.end()};
}

}  // namespace kp::cli
