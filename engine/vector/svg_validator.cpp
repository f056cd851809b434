/*
 * Checks SVG text against a narrow allow-list and collects every problem instead of stopping at
 * the first. Validator::run first runs whole-text substring checks on a lower-cased copy:
 * declarations, forbidden element names, event attributes and references. scanTags then walks each
 * tag of the text returned by stripXmlPreamble, keeping a stack of open element names and counts
 * of svg elements. It hands each tag's attributes to checkAttributes, which records the view box,
 * size texts, path count and distinct fills. The closing checks in run read that shared state, so
 * they must come after the scan.
 */
#include "engine/vector/svg_validator.h"

#include <algorithm>
#include <set>

#include "engine/vector/svg_number.h"
#include "engine/vector/xml_preamble.h"

namespace kp {
namespace {

// ASCII only: every other byte, including each byte of multi-byte UTF-8, passes through unchanged.
[[nodiscard]] char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
[[nodiscard]] bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
[[nodiscard]] bool isWordChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
[[nodiscard]] bool isNameChar(char c) { return isWordChar(c) || c == ':' || c == '.' || c == '-'; }

[[nodiscard]] std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerChar(c);
  return out;
}

// Runs on the lower-cased text. A name matches only after '<' and optional white space, and only
// when the next character is not a word character. So "<a>" and "<a:x" match, while "<animate" and
// the closing "</a>" do not.
bool hasForbiddenElement(const std::string& t) {
  static constexpr std::string_view kNames[] = {"image", "script", "foreignobject", "use", "style",
                                                "iframe", "object", "embed", "a"};
  for (size_t lt = t.find('<'); lt != std::string::npos; lt = t.find('<', lt + 1)) {
    size_t p = lt + 1;
    while (p < t.size() && isSpace(t[p])) ++p;
    for (std::string_view n : kNames)
      if (t.compare(p, n.size(), n) == 0 && (p + n.size() >= t.size() || !isWordChar(t[p + n.size()]))) return true;
  }
  return false;
}

// Matches white space, then "on", at least one letter and '=' with nothing in between. " onclick="
// matches; " on=" and " onclick =" do not.
bool hasEventAttribute(const std::string& t) {
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    if (!isSpace(t[i]) || t[i + 1] != 'o' || t[i + 2] != 'n') continue;
    size_t p = i + 3;
    while (p < t.size() && isLetter(t[p])) ++p;
    if (p > i + 3 && p < t.size() && t[p] == '=') return true;
  }
  return false;
}

// These are plain substring tests, so the three markers count anywhere, titles and comments
// included. Any "href" followed by optional white space and '=' also counts, which catches a
// prefixed xlink:href too.
bool hasReference(const std::string& t) {
  if (t.find("url(") != std::string::npos || t.find("javascript:") != std::string::npos ||
      t.find("data:") != std::string::npos)
    return true;
  for (size_t at = t.find("href"); at != std::string::npos; at = t.find("href", at + 1)) {
    size_t p = at + 4;
    while (p < t.size() && isSpace(t[p])) ++p;
    if (p < t.size() && t[p] == '=') return true;
  }
  return false;
}

struct Attr {
  std::string name, value;
};

// name="value" pairs separated by white space; false when anything else is there.
bool parseAttributes(std::string_view s, std::vector<Attr>& out) {
  size_t p = 0;
  for (;;) {
    const size_t before = p;
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size()) return true;
    // Each pair must follow at least one white space character, so a="1"b="2" is rejected. Empty
    // input, or input that is only white space, gives true with no pairs.
    if (p == before) return false;
    const size_t start = p;
    while (p < s.size() && isNameChar(s[p])) ++p;
    if (p == start) return false;
    std::string name(s.substr(start, p - start));
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size() || s[p] != '=') return false;
    ++p;
    while (p < s.size() && isSpace(s[p])) ++p;
    // Only double quotes are accepted, so fill='#000000' fails. The value is taken raw up to the
    // next double quote, with no entity decoding, and repeated names are all kept.
    if (p >= s.size() || s[p] != '"') return false;
    const size_t close = s.find('"', p + 1);
    if (close == std::string_view::npos) return false;
    out.push_back({std::move(name), std::string(s.substr(p + 1, close - p - 1))});
    p = close + 1;
  }
}

// Exactly '#' and six hex digits of either case: "#AABBCC" passes, "#00000" does not.
bool isHexColor6(std::string_view v) {
  if (v.size() != 7 || v[0] != '#') return false;
  return std::all_of(v.begin() + 1, v.end(), [](char c) {
    c = lowerChar(c);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// Checks the character set only, not the order of commands or how many numbers follow each one.
// 'e' and 'E' are allowed for exponents.
bool isPathData(std::string_view d) {
  if (d.empty()) return false;
  return std::all_of(d.begin(), d.end(), [](char c) {
    const char l = lowerChar(c);
    return std::string_view("mlhvcsqtaz").find(l) != std::string_view::npos || (c >= '0' && c <= '9') || c == '.' ||
           c == ',' || isSpace(c) || c == '+' || c == '-' || c == 'e' || c == 'E';
  });
}

// Accepts digits, then an optional '.' with at least one digit after it, then no unit or a
// lower-case mm, cm, in or px. "10mm" and "5" pass; "1pt", ".5", "1." and "-1" fail.
bool isSizeValue(std::string_view v) {
  size_t p = 0;
  while (p < v.size() && v[p] >= '0' && v[p] <= '9') ++p;
  if (p == 0) return false;
  if (p < v.size() && v[p] == '.') {
    const size_t start = ++p;
    while (p < v.size() && v[p] >= '0' && v[p] <= '9') ++p;
    if (p == start) return false;
  }
  const std::string_view unit = v.substr(p);
  return unit.empty() || unit == "mm" || unit == "cm" || unit == "in" || unit == "px";
}

// Accepts runs of white space and commas between exactly four numbers read by scanNumber. A fifth
// number, fewer than four, or a width or height not above zero gives nothing; "0 0 1" stops with
// count 3 and fails.
std::optional<std::array<double, 4>> parseViewBox(std::string_view s) {
  std::array<double, 4> n{};
  size_t pos = 0, count = 0;
  for (;;) {
    while (pos < s.size() && (isSpace(s[pos]) || s[pos] == ',')) ++pos;
    if (pos >= s.size()) break;
    double v = 0;
    if (count == 4 || !scanNumber(s, pos, v)) return std::nullopt;
    n[count++] = v;
  }
  // Written as !(… > 0) so that a NaN size is rejected along with zero and negatives.
  if (count != 4 || !(n[2] > 0 && n[3] > 0)) return std::nullopt;
  return n;
}

class Validator {
 public:
  SvgValidation run(std::string_view text) {
    // Blank input gives this single error and skips every other check.
    if (trimSpace(text).empty()) {
      error("SVG vazio");
      return r_;
    }
    // The substring checks cover the whole lower-cased text, so their errors come before any tag
    // error. The tag scan keeps the original case, so "<SVG>" is reported as a disallowed element.
    const std::string low = lower(text);
    if (low.find("<!doctype") != std::string::npos || low.find("<!entity") != std::string::npos ||
        low.find("<![cdata[") != std::string::npos)
      error("declarações XML não permitidas (DOCTYPE/ENTITY/CDATA)");
    if (hasForbiddenElement(low)) error("elemento não permitido (imagem, script, referência ou estilo)");
    if (hasEventAttribute(low)) error("atributo de evento não permitido");
    if (hasReference(low)) error("referência externa ou dado embutido não permitido");
    scanTags(stripXmlPreamble(text));
    // The summary checks run after the scan, in this order, so their texts come last.
    if (svgCount_ != 1) error("o SVG precisa de exatamente uma raiz <svg>");
    if (!open_.empty()) error("elementos não fechados");
    if (!r_.viewBox) error("sem viewBox");
    if (!r_.width || !r_.height) error("sem largura/altura");
    if (r_.paths == 0) error("nenhum caminho vetorial");
    r_.colors = static_cast<int64_t>(colors_.size());
    r_.ok = r_.errorCount == 0;
    return r_;
  }

 private:
  // errorCount counts every call. A text is kept only while the count was below
  // kSvgValidationTexts before the increment, so calls 1 to 100 keep their texts.
  void error(std::string text) {
    if (r_.errorCount++ < kSvgValidationTexts) r_.errors.push_back(std::move(text));
  }

  void scanTags(const std::string& s) {
    for (size_t lt = s.find('<'); lt != std::string::npos; lt = s.find('<', lt + 1)) {
      size_t p = lt + 1;
      const bool closing = p < s.size() && s[p] == '/';
      if (closing) ++p;
      const size_t nameStart = p;
      // A '<' not followed by a letter or '_' (after an optional '/') is not treated as a tag, so
      // "<?xml" and "<!--" are skipped.
      if (p >= s.size() || !(isLetter(s[p]) || s[p] == '_')) continue;
      while (p < s.size() && isNameChar(s[p])) ++p;
      const std::string name = s.substr(nameStart, p - nameStart);
      size_t gt = p;
      char quote = 0;
      // Finds the '>' that ends the tag, ignoring any '>' inside double-quoted values.
      while (gt < s.size() && (quote || s[gt] != '>')) {
        if (quote && s[gt] == quote) quote = 0;
        else if (!quote && s[gt] == '"') quote = '"';
        ++gt;
      }
      // A tag with no closing '>' ends the scan; nothing after it is checked.
      if (gt >= s.size()) break;
      std::string_view attrs = std::string_view(s).substr(p, gt - p);
      // A trailing '/' marks a self-closing tag; any white space before it is left for
      // parseAttributes to skip.
      const bool selfClosing = !attrs.empty() && attrs.back() == '/';
      if (selfClosing) attrs.remove_suffix(1);
      tag(name, closing, selfClosing, attrs);
      // Scanning resumes after the '>', so a '<' inside an attribute value is never taken as a
      // tag.
      lt = gt;
    }
  }

  void tag(const std::string& name, bool closing, bool selfClosing, std::string_view attrs) {
    // Disallowed names return before any stack change. So both "<a>" and "</a>" are reported, and
    // the children of such an element still see svg as their parent.
    if (name != "svg" && name != "path" && name != "title") {
      error("elemento não permitido: <" + name + ">");
      return;
    }
    if (closing) {
      // A mismatched close leaves the stack as it is. Attributes on a closing tag are never
      // parsed.
      if (open_.empty() || open_.back() != name) error("fechamento fora de ordem: </" + name + ">");
      else close();
      return;
    }
    if (name == "svg") {
      // Every svg start tag counts toward the single-root check, nested or not.
      ++svgCount_;
      if (openSvgs_ > 0) error("<svg> aninhado");
    } else {
      // title and path must be direct children of svg. A misplaced path still counts, and its
      // attributes are still checked.
      if (open_.empty() || open_.back() != "svg") error("<" + name + "> fora do <svg>");
      if (name == "path") ++r_.paths;
    }
    std::vector<Attr> list;
    if (!parseAttributes(attrs, list)) {
      error("atributos mal formados em <" + name + ">");
    } else {
      checkAttributes(name, list);
    }
    // Self-closing elements are never pushed, so they need no end tag. openSvgs_ counts open svg
    // elements so that nesting can be caught.
    if (!selfClosing) {
      open_.push_back(name);
      openSvgs_ += name == "svg";
    }
  }

  void close() {
    openSvgs_ -= open_.back() == "svg";
    open_.pop_back();
  }

  void checkAttributes(const std::string& element, const std::vector<Attr>& list) {
    bool pathHasD = false;
    for (const Attr& a : list) {
      // The allow-list: svg takes xmlns, version, width, height and viewBox; path takes d and
      // fill; title takes none. The values of xmlns and version are not checked.
      const bool allowed = element == "svg"    ? (a.name == "xmlns" || a.name == "version" || a.name == "width" ||
                                                a.name == "height" || a.name == "viewBox")
                           : element == "path" ? (a.name == "d" || a.name == "fill")
                                               : false;
      if (!allowed) {
        error("atributo não permitido em <" + element + ">: " + a.name);
        continue;
      }
      if (element == "path" && a.name == "fill") {
        // Fills are stored lower-cased, so "#AABBCC" and "#aabbcc" count as one colour.
        if (isHexColor6(a.value)) colors_.insert(lower(a.value));
        else error("cor inválida: " + a.value);
      } else if (element == "path" && a.name == "d") {
        pathHasD = true;
        if (!isPathData(a.value)) error("dados de caminho inválidos");
      } else if (a.name == "viewBox") {
        // Only the first valid viewBox is kept. An invalid one is reported and does not count as
        // present.
        const auto vb = parseViewBox(a.value);
        if (!vb) error("viewBox inválido");
        else if (!r_.viewBox) r_.viewBox = vb;
      } else if (a.name == "width" || a.name == "height") {
        // The text is stored even when reported, and a later width or height replaces an earlier
        // one. So "1pt" gives an invalid-width error but no missing-size error.
        if (!isSizeValue(a.value)) error(a.name + " inválido: " + a.value);
        (a.name == "width" ? r_.width : r_.height) = a.value;
      }
    }
    // A path with no d reports the same text as a path with bad d.
    if (element == "path" && !pathHasD) error("dados de caminho inválidos");
  }

  SvgValidation r_;
  // Names of the open elements, innermost last.
  std::vector<std::string> open_;
  // svgCount_ counts every svg start tag; openSvgs_ counts svg elements that are open right now.
  int64_t svgCount_ = 0, openSvgs_ = 0;
  // Distinct valid fills, in lower case; its size becomes r_.colors at the end of run.
  std::set<std::string> colors_;
};

}  // namespace

// A fresh Validator is built for each call, so no state carries over between calls.
SvgValidation validateSvg(std::string_view text) { return Validator().run(text); }

}  // namespace kp
