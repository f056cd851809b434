/*
 * Reads SVG text in one forward pass into a flat XmlDocument. readXml first checks the size limit
 * and UTF-16 signs, then Reader copies each run of text before a "<" into the innermost open
 * element and hands every "<" to markup(). markup() skips comments and processing instructions,
 * copies CDATA, vets DOCTYPE, and otherwise calls startTag or endTag. open_ is a stack of element
 * indices: startTag links each new element to its parent or to topLevel, and endTag must match the
 * top of the stack. appendDecoded replaces references in both text and attribute values, and every
 * error throws a UserError.
 */
#include "engine/vector/xml_reader.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/vector/svg_number.h"

namespace kp {
namespace {

constexpr const char* kInternalDoctype =
    "Este SVG define entidades XML próprias (DOCTYPE interno), o que não é aceito por segurança. "
    "Exporte o arquivo de novo como SVG 1.1 simples.";
constexpr const char* kUtf16Message =
    "Este SVG está em UTF-16, que não é aceito. Salve o arquivo de novo em UTF-8.";
constexpr const char* kDeclarations = "Este SVG tem declarações XML não permitidas (ENTITY/ELEMENT).";

// Wraps the reason as "Arquivo SVG inválido: reason.".
[[noreturn]] void fail(const std::string& reason) { throw UserError("Arquivo SVG inválido: " + reason + "."); }

// Only ASCII letters and "_" start a name; any other byte, including UTF-8 bytes, ends the name in
// name().
[[nodiscard]] bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
[[nodiscard]] bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '-';
}

// Standard UTF-8 by range; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The longest reference body looked at ("#x" and 13 digits); a longer one stays as written.
constexpr size_t kLongestReference = 16;

// Value of "#N;" or "#xH;" (without "&" and ";"), or -1 when it is not a numeric reference.
int64_t numericReference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return -1;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  // More than 12 digits yields 0x7FFFFFFF, which is past U+10FFFF, so the reference is dropped
  // rather than overflowing; 12 hex digits fit easily in int64. An empty "&#x;" returns −1 and
  // stays as written.
  if (digits.empty() || digits.size() > 12) return digits.empty() ? -1 : 0x7FFFFFFF;
  int64_t v = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return -1;
    v = v * (hex ? 16 : 10) + d;
  }
  return v;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Skips a UTF-8 byte-order mark. Text outside every element is dropped, and an element still
  // open at the end fails.
  XmlDocument read() {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    while (pos_ < s_.size()) {
      const size_t lt = s_.find('<', pos_);
      const size_t end = lt == std::string_view::npos ? s_.size() : lt;
      if (!open_.empty() && end > pos_) appendDecoded(doc_.elements[open_.back()].text, s_.substr(pos_, end - pos_));
      pos_ = end;
      if (pos_ < s_.size()) markup();
    }
    if (!open_.empty()) fail("<" + doc_.elements[open_.back()].name + "> não foi fechado");
    return std::move(doc_);
  }

 private:
  // True when the unread text starts with p.
  [[nodiscard]] bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

  // Moves just past the terminator, or fails with the reason when it is absent.
  void skipPast(std::string_view terminator, const char* reason) {
    const size_t at = s_.find(terminator, pos_);
    if (at == std::string_view::npos) fail(reason);
    pos_ = at + terminator.size();
  }

  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }

  // Returns an empty view and leaves pos_ unchanged when no name starts here.
  std::string_view name() {
    const size_t start = pos_;
    if (pos_ < s_.size() && isNameStart(s_[pos_])) {
      ++pos_;
      while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    }
    return s_.substr(start, pos_ - start);
  }

  void markup() {
    if (startsWith("<!--")) return skipPast("-->", "comentário sem fim");
    if (startsWith("<?")) return skipPast("?>", "instrução sem fim");
    if (startsWith("<![CDATA[")) {
      // begin is just after "<![CDATA[" (9 bytes). skipPast leaves pos_ after "]]>", so the
      // content ends 3 bytes earlier and is appended without entity decoding.
      const size_t begin = pos_ + 9;
      skipPast("]]>", "bloco CDATA sem fim");
      if (!open_.empty()) doc_.elements[open_.back()].text.append(s_.substr(begin, pos_ - 3 - begin));
      return;
    }
    if (startsWith("<!")) {
      // Takes the 7 bytes after "<!" and uppercases them by clearing bit 0x20, so "doctype"
      // matches. "<!ENTITY", "<!ELEMENT" and a short tail all fail as declarations.
      std::string head(s_.substr(pos_ + 2, 7));
      std::transform(head.begin(), head.end(), head.begin(), [](char c) { return static_cast<char>(c & ~0x20); });
      if (head != "DOCTYPE") throw UserError(kDeclarations);
      const size_t gt = s_.find('>', pos_);
      if (gt == std::string_view::npos) fail("DOCTYPE sem fim");
      // Any "[" before the first ">" counts as an internal subset.
      if (s_.substr(pos_, gt - pos_).find('[') != std::string_view::npos) throw UserError(kInternalDoctype);
      pos_ = gt + 1;
      return;
    }
    if (startsWith("</")) return endTag();
    startTag();
  }

  void endTag() {
    pos_ += 2;
    const std::string_view n = name();
    skipSpace();
    if (n.empty() || pos_ >= s_.size() || s_[pos_] != '>') fail("fechamento de elemento mal formado");
    // The closing name must equal the innermost open element's name exactly, prefix included.
    if (open_.empty() || doc_.elements[open_.back()].name != n) fail("</" + std::string(n) + "> fora de ordem");
    open_.pop_back();
    ++pos_;
  }

  void startTag() {
    ++pos_;
    const std::string_view n = name();
    if (n.empty()) fail("elemento mal formado");
    XmlElement element;
    element.name = std::string(n);
    const std::string& en = element.name;
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) fail("<" + en + "> sem fim");
      // White space between attributes is optional: name() is tried straight after the closing
      // quote.
      if (s_[pos_] == '>' || startsWith("/>")) break;
      const std::string_view an = name();
      if (an.empty()) fail("atributo mal formado em <" + en + ">");
      skipSpace();
      if (pos_ >= s_.size()) fail("<" + en + "> sem fim");
      if (s_[pos_] != '=') fail("atributo sem valor em <" + en + ">");
      ++pos_;
      skipSpace();
      if (pos_ >= s_.size()) fail("<" + en + "> sem fim");
      const char quote = s_[pos_];
      if (quote != '"' && quote != '\'') fail("valor sem aspas em <" + en + ">");
      // The value runs to the next quote of the same kind, so the other kind may appear inside it.
      const size_t close = s_.find(quote, pos_ + 1);
      if (close == std::string_view::npos) fail("valor sem fim em <" + en + ">");
      const std::string_view raw = s_.substr(pos_ + 1, close - pos_ - 1);
      if (raw.find('<') != std::string_view::npos) fail("\"<\" dentro de um atributo de <" + en + ">");
      // The views point into s_ and are sorted and cleared once per tag.
      names_.push_back(an);
      XmlAttribute attribute{std::string(an), {}};
      appendDecoded(attribute.value, raw);
      element.attributes.push_back(std::move(attribute));
      pos_ = close + 1;
    }
    // Repeated names are found by sorting, so an element with a great many attributes costs n log n.
    std::sort(names_.begin(), names_.end());
    const bool repeated = std::adjacent_find(names_.begin(), names_.end()) != names_.end();
    names_.clear();
    if (repeated) fail("atributo repetido em <" + en + ">");
    // At the loop's break, s_[pos_] is either ">" or the "/" of "/>".
    const bool selfClosing = s_[pos_] == '/';
    pos_ += selfClosing ? 2 : 1;
    // Elements are pushed before their children, so a parent's index is always lower.
    const auto index = static_cast<int32_t>(doc_.elements.size());
    element.parent = open_.empty() ? -1 : open_.back();
    if (element.parent < 0) doc_.topLevel.push_back(index);
    else doc_.elements[element.parent].children.push_back(index);
    doc_.elements.push_back(std::move(element));
    // Self-closing elements never enter open_, so they receive no text.
    if (!selfClosing) open_.push_back(index);
  }

  // s_ is borrowed: the text must outlive the Reader and the names_ views.
  std::string_view s_;
  size_t pos_ = 0;
  XmlDocument doc_;
  std::vector<int32_t> open_;
  std::vector<std::string_view> names_;  // the attribute names of the tag being read
};

}  // namespace

// Linear search returning the first match; the Reader refuses repeated names. The pointer stays
// valid only while the element does.
const std::string* XmlElement::attribute(std::string_view n) const {
  for (const auto& a : attributes)
    if (a.name == n) return &a.value;
  return nullptr;
}

void appendDecoded(std::string& out, std::string_view raw) {
  size_t i = 0;
  while (i < raw.size()) {
    const size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(raw.substr(i, amp - i));
    // Every reference understood is short, so ";" is looked for only that far: a long run of "&"
    // without ";" costs one look per "&", not a scan to the end of the text each time.
    const size_t semi = raw.substr(0, amp + 1 + kLongestReference).find(';', amp + 1);
    const std::string_view body = semi == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1, semi - amp - 1);
    i = semi == std::string_view::npos ? amp + 1 : semi + 1;
    if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "amp") out += '&';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    else if (const int64_t cp = numericReference(body); cp >= 0) {
      // NUL, surrogates and values past U+10FFFF are consumed and leave nothing.
      if (cp >= 1 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) appendUtf8(out, static_cast<uint32_t>(cp));
    } else {
      // Unknown names or a missing ";" keep the "&" and resume right after it, so the would-be
      // body is copied as ordinary text.
      out += '&';
      i = amp + 1;
    }
  }
  out.append(raw.substr(i));
}

XmlDocument readXml(std::string_view text) {
  // The size is checked before any byte is read.
  if (static_cast<int64_t>(text.size()) > kSvgMaxBytes) throw UserError("Arquivo SVG grande demais (mais de 30 MB).");
  // UTF-16, with its byte-order mark or as "<" beside a zero byte: said by name, not as a syntax error.
  const std::string_view head = text.substr(0, 2);
  // A zero in either of the first two bytes counts as UTF-16, for example "<\0".
  if (head == "\xFF\xFE" || head == "\xFE\xFF" || (head.size() == 2 && (head[0] == 0 || head[1] == 0)))
    throw UserError(kUtf16Message);
  return Reader(text).read();
}

}  // namespace kp
