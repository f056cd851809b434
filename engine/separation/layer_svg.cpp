/*
 * Checks a layer SVG against a small allowed subset and rescales its path data. validateLayerSvg
 * first scans the whole lowercased text for forbidden declarations, elements, event attributes and
 * references, then walks the tags of the text with the XML declaration and comments removed.
 * During that walk it keeps a stack of open elements, counts roots, paths and distinct fills, and
 * checks each attribute. It records every problem once without stopping early. rescalePathData
 * accepts only M, L, C and Z commands, whose coordinates are all plain x,y pairs.
 */
#include "engine/separation/layer_svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/core/number_text.h"

namespace kp {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.'; }

// Removes the XML declaration and comments (an unclosed comment runs to the end).
std::string stripDeclarationAndComments(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // The removed parts are dropped outright, so the text on either side of a comment is joined
    // directly.
    if (s.compare(i, 4, "<!--") == 0) {
      const size_t end = s.find("-->", i + 4);
      i = end == std::string_view::npos ? s.size() : end + 3;
    } else if (s.compare(i, 5, "<?xml") == 0) {
      const size_t end = s.find("?>", i + 5);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

bool containsWord(const std::string& text, const std::string& name) {
  // A match counts only when the next character cannot continue a name, so "<a" matches "<a " or
  // "<a>" but not "<abc"; closing tags such as "</a" never match.
  for (size_t at = text.find("<" + name); at != std::string::npos; at = text.find("<" + name, at + 1)) {
    const size_t after = at + 1 + name.size();
    if (after >= text.size() || !isNameChar(text[after])) return true;
  }
  return false;
}

bool parseNumber(std::string_view s, double& v) {
  const std::string t(s);
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  // The whole string has to be consumed, and infinities and NaN are rejected, so "3furlongs" and
  // "inf" both fail.
  return end == t.c_str() + t.size() && std::isfinite(v);
}

bool validLength(const std::string& v) {
  std::string num = v;
  for (const char* unit : {"mm", "cm", "in", "px"})
    if (num.size() > 2 && num.ends_with(unit)) {
      num.resize(num.size() - 2);
      break;
    }
  double x = 0;
  return parseNumber(num, x) && x >= 0;
}

bool validViewBox(const std::string& v) {
  std::vector<double> n;
  std::string cur;
  // The extra trailing space flushes the last number; for example "0 0 -1 5" parses as four
  // numbers but fails because the width is −1.
  for (char c : v + " ") {
    if (isSpace(c) || c == ',') {
      if (!cur.empty()) {
        double x = 0;
        if (!parseNumber(cur, x)) return false;
        n.push_back(x);
        cur.clear();
      }
    } else {
      cur.push_back(c);
    }
  }
  return n.size() == 4 && n[2] > 0 && n[3] > 0;
}

bool validPathData(const std::string& d) {
  // Only the characters are checked, not the grammar, so "M0 0 ; x" fails on ';' but a path with
  // the wrong number of arguments can still pass.
  return std::all_of(d.begin(), d.end(), [](char c) {
    return std::strchr("MmLlHhVvCcSsQqTtAaZz0123456789.,+-eE \t\r\n", c) != nullptr && c != '\0';
  });
}

bool isHexColour(const std::string& v) {
  // Only #rrggbb is accepted; named colours and the three-digit form are rejected.
  return v.size() == 7 && v[0] == '#' &&
         std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string twoDecimals(double v) {
  const double r = std::round(v * 100) / 100;
  // Rounding can produce −0, which is written as 0 so that "-0" never appears.
  return formatPlainNumber(r == 0 ? 0 : r);
}

}  // namespace

LayerValidation validateLayerSvg(std::string_view svg) {
  LayerValidation out;
  auto fail = [&](std::string message) {
    if (std::find(out.errors.begin(), out.errors.end(), message) == out.errors.end()) out.errors.push_back(std::move(message));
  };
  if (svg.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    fail("SVG vazio");
    return out;
  }
  const std::string low = lower(svg);
  // These scans run over the raw text, comments included, so a forbidden word inside a comment
  // still counts.
  if (low.find("<!doctype") != std::string::npos || low.find("<!entity") != std::string::npos ||
      low.find("<![cdata[") != std::string::npos)
    fail("declarações XML não permitidas (DOCTYPE/ENTITY/CDATA)");
  for (const char* name : {"image", "script", "foreignobject", "use", "style", "iframe", "object", "embed", "a"})
    if (containsWord(low, name)) fail("elemento não permitido (imagem, script, referência ou estilo)");
  // An event attribute here is whitespace, then "on", at least one letter, optional spaces and
  // '='; for example " onload=" matches but " on=" does not.
  for (size_t at = low.find("on"); at != std::string::npos; at = low.find("on", at + 1)) {
    if (at == 0 || !isSpace(low[at - 1])) continue;
    size_t e = at + 2;
    while (e < low.size() && std::isalpha(static_cast<unsigned char>(low[e]))) ++e;
    while (e < low.size() && isSpace(low[e])) ++e;
    if (e > at + 2 && e < low.size() && low[e] == '=') fail("atributo de evento não permitido");
  }
  for (const char* ref : {"href", "url(", "javascript:", "data:"})
    if (low.find(ref) != std::string::npos) fail("referência externa ou dado embutido não permitido");

  const std::string text = stripDeclarationAndComments(svg);
  std::vector<std::string> open;
  int32_t roots = 0;
  bool viewBox = false, width = false, height = false;
  std::set<std::string> fills;
  for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i)) {
    const size_t close = text.find('>', i);
    // A '<' with no '>' after it ends the walk, since no further tags can be read.
    if (close == std::string::npos) {
      fail("elementos não fechados");
      break;
    }
    std::string_view tag(text.data() + i + 1, close - i - 1);
    i = close + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    const bool selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag.remove_suffix(1);
    size_t n = 0;
    while (n < tag.size() && isNameChar(tag[n])) ++n;
    const std::string name(tag.substr(0, n));
    if (name != "svg" && name != "path" && name != "title") {
      fail("elemento não permitido: <" + name + ">");
      // Unknown elements are never pushed onto the stack, so their closing tags also fail as
      // unknown instead of as out of order.
      continue;
    }
    if (closing) {
      // A closing tag must match the innermost open element; for example "<svg><title></svg>"
      // fails here and leaves both elements open.
      if (open.empty() || open.back() != name) fail("fechamento fora de ordem: </" + name + ">");
      else open.pop_back();
      continue;
    }
    // The whole stack is searched, so a path nested inside a title within the svg still counts as
    // inside.
    const bool insideSvg = std::find(open.begin(), open.end(), "svg") != open.end();
    if (name == "svg") {
      if (insideSvg) fail("<svg> aninhado");
      ++roots;
    } else if (!insideSvg) {
      fail("<" + name + "> fora do <svg>");
    }
    if (name == "path") ++out.paths;
    // name="value" pairs; anything else left in the tag is malformed.
    std::string_view rest = tag.substr(n);
    while (true) {
      size_t a = 0;
      while (a < rest.size() && isSpace(rest[a])) ++a;
      rest.remove_prefix(a);
      if (rest.empty()) break;
      size_t k = 0;
      while (k < rest.size() && isNameChar(rest[k])) ++k;
      size_t eq = k;
      while (eq < rest.size() && isSpace(rest[eq])) ++eq;
      // Each attribute must be name, optional spaces, '=', optional spaces and a quoted value; the
      // first malformed one ends the attribute scan for this tag.
      if (k == 0 || eq >= rest.size() || rest[eq] != '=') {
        fail("atributos mal formados em <" + name + ">");
        break;
      }
      size_t q = eq + 1;
      while (q < rest.size() && isSpace(rest[q])) ++q;
      if (q >= rest.size() || (rest[q] != '"' && rest[q] != '\'')) {
        fail("atributos mal formados em <" + name + ">");
        break;
      }
      // The value ends at the next quote of the same kind, so a single-quoted value may contain
      // double quotes.
      const size_t end = rest.find(rest[q], q + 1);
      if (end == std::string_view::npos) {
        fail("atributos mal formados em <" + name + ">");
        break;
      }
      const std::string attr(rest.substr(0, k)), value(rest.substr(q + 1, end - q - 1));
      rest.remove_prefix(end + 1);
      const bool allowed = (name == "svg" && (attr == "xmlns" || attr == "version" || attr == "width" ||
                                              attr == "height" || attr == "viewBox")) ||
                           (name == "path" && (attr == "d" || attr == "fill"));
      if (!allowed) {
        fail("atributo não permitido em <" + name + ">: " + attr);
        // A forbidden attribute is reported, but scanning continues with the attributes after it.
        continue;
      }
      if (attr == "fill") {
        if (!isHexColour(value)) fail("cor inválida: " + value);
        else fills.insert(lower(value));
      } else if (attr == "d" && !validPathData(value)) {
        fail("dados de caminho inválidos");
      } else if (attr == "viewBox") {
        viewBox = true;
        if (!validViewBox(value)) fail("viewBox inválido");
      } else if (attr == "width" || attr == "height") {
        (attr == "width" ? width : height) = true;
        if (!validLength(value)) fail(attr + " inválido: " + value);
      }
    }
    // Self-closing tags are never pushed, so they need no closing tag.
    if (!selfClosing) open.push_back(name);
  }
  // Zero roots and more than one root both fail here.
  if (roots != 1) fail("o SVG precisa de exatamente uma raiz <svg>");
  if (!open.empty()) fail("elementos não fechados");
  if (!viewBox) fail("sem viewBox");
  if (!width || !height) fail("sem largura/altura");
  if (out.paths == 0) fail("nenhum caminho vetorial");
  out.fills = static_cast<int32_t>(fills.size());
  return out;
}

std::optional<std::string> rescalePathData(std::string_view d, double sx, double sy) {
  std::string out;
  int32_t coordinates = 0;
  for (size_t i = 0; i < d.size();) {
    const char c = d[i];
    if (isSpace(c) || c == ',') {
      ++i;
      continue;
    }
    // e and E are never commands here, since they belong to a number's exponent.
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
      if (std::strchr("MmLlCcZz", c) == nullptr) return std::nullopt;
      // The coordinate count runs across the whole path, so a new command is accepted only after
      // complete x,y pairs.
      if (coordinates % 2 != 0) return std::nullopt;
      if (!out.empty()) out.push_back(' ');
      out.push_back(c);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < d.size() && (std::isdigit(static_cast<unsigned char>(d[end])) || std::strchr(".+-eE", d[end]))) {
      // A sign starts a new number unless it follows an exponent, so "1.005-2e1" splits into 1.005
      // and -2e1.
      if ((d[end] == '-' || d[end] == '+') && end > i && d[end - 1] != 'e' && d[end - 1] != 'E') break;
      ++end;
    }
    double v = 0;
    if (end == i || !parseNumber(d.substr(i, end - i), v)) return std::nullopt;
    // Even positions are x and scaled by sx, odd positions are y and scaled by sy; relative
    // commands scale the same way because the scaling is linear.
    const double scaled = v * (coordinates % 2 == 0 ? sx : sy);
    if (!std::isfinite(scaled)) return std::nullopt;
    out.push_back(' ');
    out += twoDecimals(scaled);
    ++coordinates;
    i = end;
  }
  // A trailing unpaired coordinate rejects the whole path, so the result never holds half a point.
  if (coordinates % 2 != 0) return std::nullopt;
  return out;
}

}  // namespace kp
