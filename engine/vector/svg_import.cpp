/*
 * Converts SVG text into a VectorDocument. The parsed XML must have a single <svg> root; gradients
 * are indexed by id first, then size and title are read from the root, and the tree is walked
 * depth first in document order. Each element applies its presentation attributes and style
 * declarations to a copy of its parent's DrawState, which containers share with their children
 * through a shared pointer, and transforms accumulate as one text. Drawable shapes become objects,
 * gradient fills add a gradient record on first use, and every dropped element or property is
 * counted under a reason. A result with no objects is refused with a UserError that names the
 * first reasons.
 */
#include "engine/vector/svg_import.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/core/error.h"
#include "engine/vector/svg_gradient.h"
#include "engine/vector/svg_number.h"
#include "engine/vector/svg_paint.h"
#include "engine/vector/svg_shapes.h"
#include "engine/vector/xml_reader.h"

namespace kp {
namespace {

struct DrawState {
  Paint fill{false, {"#000000", 1}};
  std::string fillGradient;  // the id of the gradient the fill names, when it names one
  double fillOpacity = 1, opacity = 1;
  Paint stroke{true, {"#000000", 1}};
  double strokeOpacity = 1;
  Rgba color{"#000000", 1};
  std::shared_ptr<const std::string> transform;  // shared along the tree; null when none
  bool hidden = false;
  // An empty string means the property was never set, and the object then gets no rule, join or
  // cap.
  std::string fillRule, strokeLinejoin, strokeLinecap;
  // Unset means a width of 1 when the object is added.
  std::optional<double> strokeWidth;
};

// The number of distinct reasons kept before new ones are counted under kOtherReasons.
constexpr size_t kMaxReasons = 100;
// At most this many href links are followed, both for a gradient's colour and for its record. A
// chain reaching 33 elements ends there.
constexpr int32_t kMaxGradientLinks = 32;
constexpr size_t kMaxGradients = 4096;  // distinct gradients kept for drawing; further ones stay flat
constexpr const char* kOtherReasons = "outros elementos não suportados";

// The only properties read, whether from attributes or from style declarations.
constexpr const char* kPresentation[] = {"fill",           "fill-rule",       "fill-opacity",    "opacity",
                                         "stroke",         "stroke-width",    "stroke-opacity",  "stroke-linejoin",
                                         "stroke-linecap", "color",           "display",         "visibility"};

// The local name of an element: unprefixed or "svg:" names; empty for any other prefix.
std::string_view localName(const std::string& name) {
  // For example, "svg:rect" gives "rect", while any other prefix gives an empty name, which walk
  // drops along with the element's content.
  const size_t colon = name.find(':');
  if (colon == std::string::npos) return name;
  if (std::string_view(name).substr(0, colon) == "svg") return std::string_view(name).substr(colon + 1);
  return {};
}

// Only ASCII letters change, so bytes of UTF-8 characters pass through untouched.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Calls `visit(name, value)` for each "name: value" declaration of a style attribute, names in
// lower case and both trimmed; declarations without a colon are skipped.
template <class Visit>
void forEachDeclaration(std::string_view style, Visit&& visit) {
  // Splits at every ';'. For example, "fill: red; stroke" visits ("fill", "red") and skips
  // "stroke", which has no colon.
  while (!style.empty()) {
    const size_t semi = style.find(';');
    const std::string_view decl = style.substr(0, semi);
    style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
    const size_t colon = decl.find(':');
    if (colon != std::string_view::npos) visit(lowerAscii(trimSpace(decl.substr(0, colon))), trimSpace(decl.substr(colon + 1)));
  }
}

// Presentation properties of one element: attributes, then `style` declarations winning.
std::map<std::string, std::string> presentation(const XmlElement& e) {
  // Attributes are read first, so style declarations of the same name overwrite them.
  std::map<std::string, std::string> props;
  for (const char* name : kPresentation)
    if (const std::string* v = e.attribute(name)) props[name] = *v;
  const std::string* style = e.attribute("style");
  if (!style) return props;
  forEachDeclaration(*style, [&](const std::string& name, std::string_view raw) {
    std::string value(raw);
    // The search is on a lowered copy, so any case of !important matches. For example, "red
    // !IMPORTANT" becomes "red".
    if (const size_t bang = lowerAscii(value).find("!important"); bang != std::string::npos)
      value = std::string(trimSpace(std::string_view(value).substr(0, bang)));
    // Declarations outside kPresentation are dropped.
    for (const char* known : kPresentation)
      if (name == known) props[name] = value;
  });
  return props;
}

// Looks only at the first <stop> child. A style stop-color overrides the attribute, and a stop
// with neither gives black. An empty result means the element has no stops of its own.
std::string firstStopColor(const XmlDocument& xml, const XmlElement& gradient) {
  for (int32_t c : gradient.children) {
    const XmlElement& stop = xml.elements[c];
    if (localName(stop.name) != "stop") continue;
    std::optional<std::string> value;
    if (const std::string* v = stop.attribute("stop-color")) value = *v;
    if (const std::string* style = stop.attribute("style"))
      forEachDeclaration(*style, [&](const std::string& name, std::string_view v) {
        if (name == "stop-color") value = std::string(v);
      });
    return value.value_or("#000000");
  }
  return {};
}

class Importer {
 public:
  // Holds references only, so xml and limits must outlive the importer.
  Importer(const XmlDocument& xml, const SvgImportLimits& limits) : xml_(xml), limits_(limits) {}

  SvgImportResult run() {
    // topLevel holds the root elements, and exactly one of them, named svg, is accepted.
    if (xml_.topLevel.size() != 1 || localName(xml_.elements[xml_.topLevel[0]].name) != "svg")
      throw UserError("O arquivo não é um SVG (falta a raiz <svg>).");
    const XmlElement& root = xml_.elements[xml_.topLevel[0]];
    // Must run before walk, because fills look up gradients_. readSize must also precede walk,
    // because gradient records take the view box.
    rememberGradients();
    readSize(root);
    walk();
    if (result_.document.objects.empty()) throw UserError(noShapesMessage());
    return std::move(result_);
  }

 private:
  // The first stop colour of every gradient with an id (the first one of an id wins). A gradient
  // without stops of its own takes those of the gradient its `href` or `xlink:href` names, as SVG
  // does and as editors write them; the chain is followed for at most kMaxGradientLinks links, so a
  // cycle or a very long chain ends there without a colour.
  void rememberGradients() {
    auto& byId = gradientElements_;
    // Elements are scanned in document order, and count() skips ids already taken, so the first
    // element with an id wins.
    for (int32_t index = 0; index < static_cast<int32_t>(xml_.elements.size()); ++index) {
      const XmlElement& e = xml_.elements[index];
      const std::string_view n = localName(e.name);
      const std::string* id = e.attribute("id");
      if ((n != "linearGradient" && n != "radialGradient") || !id || byId.count(*id)) continue;
      const std::string* href = e.attribute("href");
      // href is tried before xlink:href. Only a "#id" target is kept, so "#a" gives "a" and any
      // other form gives no link.
      if (!href) href = e.attribute("xlink:href");
      const std::string_view target = href ? trimSpace(*href) : std::string_view{};
      byId.emplace(*id, GradientElement{index, firstStopColor(xml_, e), target.starts_with('#') ? target.substr(1) : ""});
    }
    // For each id, follows the chain until an element has a stop of its own. link runs from 0 to
    // kMaxGradientLinks, so up to 33 elements are checked. A cycle or a longer chain leaves the id
    // out of gradients_, and an unparsable stop colour gives black.
    for (const auto& [id, gradient] : byId) {
      const GradientElement* g = &gradient;
      for (int32_t link = 0; g && link <= kMaxGradientLinks; ++link) {
        if (!g->stop.empty()) {
          gradients_[std::string(id)] = parseColor(g->stop).value_or(Rgba{"#000000", 1});
          break;
        }
        const auto next = g->href.empty() ? byId.end() : byId.find(g->href);
        g = next == byId.end() ? nullptr : &next->second;
      }
    }
  }

  // The refusal of a drawing without objects, with what was dropped (the first three reasons), so a
  // file whose shapes were all refused for one cause says which.
  std::string noShapesMessage() const {
    // The base text already ends with a period, so one is added only after the listed reasons. The
    // test shows the form "Descartado: texto (...): 1; imagem embutida: 1.".
    std::string message = "Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas).";
    for (size_t i = 0; i < result_.skipped.size() && i < 3; ++i)
      message += (i == 0 ? " Descartado: " : "; ") + result_.skipped[i].first + ": " + std::to_string(result_.skipped[i].second);
    return result_.skipped.empty() ? message : message + ".";
  }

  // Counts one dropped element or property under its reason, in the order reasons first appear. A
  // file of a great many distinct unknown element names keeps only the first kMaxReasons of them.
  void skip(const std::string& reason) {
    // A reason already known is always counted. Once 100 reasons exist, a new one is counted under
    // kOtherReasons, which bypasses the cap, so the recursion goes only one level deep.
    auto at = reasonIndex_.find(reason);
    if (at == reasonIndex_.end()) {
      if (result_.skipped.size() >= kMaxReasons && reason != kOtherReasons) return skip(kOtherReasons);
      at = reasonIndex_.emplace(reason, result_.skipped.size()).first;
      result_.skipped.emplace_back(reason, 0);
    }
    ++result_.skipped[at->second].second;
  }

  void readSize(const XmlElement& root) {
    VectorDocument& doc = result_.document;
    std::optional<double> w, h;
    if (const std::string* v = root.attribute("width")) w = parseLength(*v);
    if (const std::string* v = root.attribute("height")) h = parseLength(*v);
    // The view box wins when valid, and width and height are only a fallback for it.
    bool haveViewBox = false;
    if (const std::string* vb = root.attribute("viewBox")) {
      std::array<double, 4> n{};
      size_t pos = 0, count = 0;
      const std::string_view s = *vb;
      // Spaces and commas separate numbers. "0 0 100 50" gives {0, 0, 100, 50}, while "0 0 100"
      // stops at 3 numbers and is rejected.
      for (;;) {
        while (pos < s.size() && (isSpace(s[pos]) || s[pos] == ',')) ++pos;
        double v = 0;
        // Stopping at count 4 leaves any fifth number unread, so pos falls short of the end and
        // the check below fails.
        if (pos >= s.size() || count == 4 || !scanNumber(s, pos, v)) break;
        n[count++] = v;
      }
      if (count == 4 && pos >= s.size() && n[2] > 0 && n[3] > 0) {
        doc.viewBox = n;
        haveViewBox = true;
      }
    }
    if (!haveViewBox) {
      // Both must be positive, and a missing or unparsable one counts as 0.
      if (!(w.value_or(0) > 0 && h.value_or(0) > 0))
        throw UserError("O SVG não informa o tamanho (viewBox ou largura/altura).");
      // Without a usable view box, one is made at the origin with the size given by width and
      // height.
      doc.viewBox = {0, 0, *w, *h};
    }
    doc.width = sizeText(root.attribute("width"), doc.viewBox[2]);
    doc.height = sizeText(root.attribute("height"), doc.viewBox[3]);
    // Only the first <title> directly under the root is read; it is trimmed and cut to 120
    // characters.
    for (int32_t c : root.children) {
      const XmlElement& child = xml_.elements[c];
      if (localName(child.name) != "title") continue;
      const std::string_view t = trimSpace(child.text);
      doc.title = truncateUtf8(t, 120);
      break;
    }
  }

  // The size attribute as written, its number rounded to three decimals; else the view box size.
  static std::string sizeText(const std::string* attribute, double fallback) {
    if (attribute) {
      const std::string_view t = trimSpace(*attribute);
      size_t pos = 0;
      double v = 0;
      // parseLength checks the whole text, and scanNumber reads the leading number. The rest, such
      // as "mm", is appended as written, and a zero or negative number falls back to the view box.
      if (parseLength(t) && scanNumber(t, pos, v) && v > 0)
        return formatNumber(v, {3, false}) + std::string(t.substr(pos));
    }
    return formatNumber(fallback, {3, false});
  }

  static std::string truncateUtf8(std::string_view s, size_t maxChars) {
    size_t chars = 0, i = 0;
    for (; i < s.size(); ++i) {
      // Continuation bytes (10xxxxxx) do not count as characters, so the cut always falls on a
      // lead byte. With maxChars 2, "aéb" stops at "b" and gives "aé".
      if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
      if (chars == maxChars) break;
      ++chars;
    }
    return std::string(s.substr(0, i));
  }

  // Applies one element's presentation properties to a copy of the inherited state.
  DrawState applyProperties(const XmlElement& e, const DrawState& inherited) {
    DrawState s = inherited;
    const auto props = presentation(e);
    auto get = [&](const char* n) -> const std::string* {
      const auto it = props.find(n);
      return it == props.end() ? nullptr : &it->second;
    };
    // Paint references resolve against gradients_, so a fill naming a gradient gets its first stop
    // colour.
    const PaintContext context{inherited.fill, inherited.color, gradients_};
    auto paint = [&](const std::string* value, const Paint& base) {
      // An absent property keeps the inherited paint. Each note from resolvePaint is counted under
      // its own reason.
      if (!value) return base;
      PaintNote note;
      const PaintContext c{base, context.currentColor, gradients_};
      Paint p = resolvePaint(*value, c, note);
      if (note == PaintNote::gradient) skip("degradê (virou cor sólida)");
      if (note == PaintNote::reference) skip("preenchimento por padrão/referência (virou preto)");
      if (note == PaintNote::unknownColor) skip("cor não reconhecida (virou preto)");
      return p;
    };
    s.fill = paint(get("fill"), inherited.fill);
    if (const std::string* v = get("fill")) {
      const std::optional<std::string> id = paintReference(*v);
      const std::string t = lowerAscii(trimSpace(*v));
      // Only ids in gradients_ are recorded, so a gradient whose chain never reached a stop is
      // never drawn as one. Any other non-empty fill except "inherit" clears the inherited
      // gradient, while an empty value or "inherit" keeps it.
      if (id && gradients_.count(*id)) s.fillGradient = *id;
      else if (!t.empty() && t != "inherit") s.fillGradient.clear();
    }
    s.stroke = paint(get("stroke"), inherited.stroke);
    if (const std::string* v = get("color")) {
      const std::string t = lowerAscii(trimSpace(*v));
      // "inherit" and "currentColor" keep the inherited colour, and an unparsable one gives black.
      if (t != "inherit" && t != "currentcolor") s.color = parseColor(t).value_or(Rgba{"#000000", 1});
    }
    if (const std::string* v = get("fill-rule")) {
      const std::string t(trimSpace(*v));
      // Other values are ignored, so the inherited rule stays.
      if (t == "evenodd" || t == "nonzero") s.fillRule = t;
    }
    if (const std::string* v = get("fill-opacity"))
      if (auto f = parseFraction(*v)) s.fillOpacity = *f;
    if (const std::string* v = get("stroke-opacity"))
      if (auto f = parseFraction(*v)) s.strokeOpacity = *f;
    if (const std::string* v = get("opacity"))
      if (auto f = parseFraction(*v)) s.opacity = inherited.opacity * *f;
    if (const std::string* v = get("stroke-width"))
      if (auto l = parseLength(*v)) s.strokeWidth = *l;
    if (const std::string* v = get("stroke-linejoin")) {
      const std::string t(trimSpace(*v));
      if (t == "miter" || t == "round" || t == "bevel") s.strokeLinejoin = t;
    }
    if (const std::string* v = get("stroke-linecap")) {
      const std::string t(trimSpace(*v));
      if (t == "butt" || t == "round" || t == "square") s.strokeLinecap = t;
    }
    // Nothing sets hidden back to false, so a hidden group hides all its descendants, whatever
    // they declare.
    if (const std::string* v = get("display"); v && trimSpace(*v) == "none") s.hidden = true;
    if (const std::string* v = get("visibility")) {
      const std::string_view t = trimSpace(*v);
      if (t == "hidden" || t == "collapse") s.hidden = true;
    }
    return s;
  }

  // False when the element's transform is not accepted (the element and its content are skipped).
  bool applyTransform(const XmlElement& e, std::string_view name, DrawState& s) {
    std::string own;
    // Only a nested <svg> has a parent. Its x and y become a translate placed before its own
    // transform, so x="10" y="5" gives "translate(10 5)", and an unparsable value counts as 0.
    if (name == "svg" && e.parent >= 0) {
      const std::string* x = e.attribute("x");
      const std::string* y = e.attribute("y");
      if (x || y) {
        own = "translate(" + formatNumber(x ? parseLength(*x).value_or(0) : 0, {3, false}) + " " +
              formatNumber(y ? parseLength(*y).value_or(0) : 0, {3, false}) + ")";
      }
    }
    // A transform of only spaces counts as none.
    if (const std::string* t = e.attribute("transform"); t && !trimSpace(*t).empty()) {
      const std::optional<std::string> checked = checkTransform(*t);
      if (!checked) return false;
      own += own.empty() ? *checked : " " + *checked;
    }
    if (own.empty()) return true;
    // The parent's text comes first, so the combined text reads from outermost to innermost. Each
    // nested transform lengthens it, and past maxTransformChars the element and its content are
    // skipped.
    std::string combined = s.transform ? *s.transform + " " + own : own;
    if (static_cast<int64_t>(combined.size()) > limits_.maxTransformChars) return false;
    // A new string is made only when the element adds something; otherwise children keep sharing
    // the parent's.
    s.transform = std::make_shared<const std::string>(std::move(combined));
    return true;
  }

  void walk() {
    struct Frame {
      int32_t element;
      std::shared_ptr<const DrawState> state;
    };
    // An explicit stack is used, so deeply nested files do not deepen the call stack.
    std::vector<Frame> stack{{xml_.topLevel[0], std::make_shared<const DrawState>()}};
    while (!stack.empty()) {
      const Frame frame = std::move(stack.back());
      stack.pop_back();
      const XmlElement& e = xml_.elements[frame.element];
      const std::string_view n = localName(e.name);
      const bool isRoot = frame.element == xml_.topLevel[0];
      // The root is never tested by name, so it is always walked as a container.
      if (n.empty() || (!isRoot && skippedByName(n, e))) continue;
      const bool container = isRoot || n == "g" || n == "a" || n == "switch" || n == "svg";
      const bool drawable = n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" ||
                            n == "polyline" || n == "polygon";
      if (!container && !drawable) {
        skip("elemento <" + std::string(n) + "> não suportado");
        continue;
      }
      DrawState state = applyProperties(e, *frame.state);
      if (!applyTransform(e, n, state)) {
        skip("transformação inválida (elemento ignorado)");
        continue;
      }
      // These are only reported; the element is still drawn without them.
      if (e.attribute("clip-path") || e.attribute("mask") || e.attribute("filter"))
        skip("recorte, máscara ou filtro (ignorado)");
      // A shape's children are never visited.
      if (drawable) {
        addObject(e, n, state);
        continue;
      }
      auto shared = std::make_shared<const DrawState>(std::move(state));
      // Children are pushed in reverse so they pop in document order, which keeps objects in file
      // order. All of them share one state.
      for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) stack.push_back({*it, shared});
    }
  }

  bool skippedByName(std::string_view n, const XmlElement& e) {
    struct Reason {
      std::string_view name;
      const char* reason;
    };
    // Each element listed here is dropped with its content and counted under its reason.
    static constexpr Reason kReasons[] = {{"text", "texto (converta em curvas antes de exportar)"},
                                          {"image", "imagem embutida"},
                                          {"use", "referência <use>"},
                                          {"script", "script (removido)"},
                                          {"foreignObject", "conteúdo HTML embutido"},
                                          {"iframe", "conteúdo HTML embutido"},
                                          {"video", "mídia"},
                                          {"audio", "mídia"}};
    for (const auto& r : kReasons)
      if (n == r.name) {
        skip(r.reason);
        return true;
      }
    if (n == "style") {
      // A <style> is dropped either way, but it is reported only when it holds text.
      if (!trimSpace(e.text).empty()) skip("estilo CSS (<style>)");
      return true;
    }
    // Definitions and metadata are dropped without a report; gradients were already read by
    // rememberGradients.
    static constexpr std::string_view kSilent[] = {"title", "desc",   "metadata", "defs",           "symbol",        "clipPath",
                                                   "mask",  "pattern", "marker",  "filter", "linearGradient", "radialGradient"};
    for (const auto& s : kSilent)
      if (n == s) return true;
    return false;
  }

  void addObject(const XmlElement& e, std::string_view n, const DrawState& s) {
    // The limit is checked before anything else, so every shape beyond it is counted, even one
    // that would have been empty.
    if (static_cast<int64_t>(result_.document.objects.size()) >= limits_.maxObjects) {
      skip("objetos além de 60.000");
      return;
    }
    std::string d;
    if (n == "path") {
      if (const std::string* v = e.attribute("d")) d = std::string(trimSpace(*v));
    } else {
      d = shapePathData(n, e);
    }
    // Empty data, or data that draws nothing, is dropped silently; only invalid data is reported.
    switch (classifyPathData(d)) {
      case PathDataKind::empty:
      case PathDataKind::noDrawing:
        return;
      case PathDataKind::invalid:
        skip("caminho com dados inválidos");
        return;
      case PathDataKind::drawable:
        break;
    }
    const double strokeWidth = s.strokeWidth.value_or(1);
    // A shape is stroked only when its stroke is not none and its width is positive. With neither
    // fill nor stroke it is dropped without a reason.
    const bool stroked = !s.stroke.none && strokeWidth > 0;
    if (s.fill.none && !stroked) return;
    VectorObject o;
    // Ids are numbered from the objects kept so far: o1, o2 and so on.
    o.id = "o" + std::to_string(result_.document.objects.size() + 1);
    if (const std::string* id = e.attribute("id"); id && validName(*id)) o.name = *id;
    o.d = collapseSpace(d);
    o.fill = s.fill.none ? "none" : s.fill.color.hex;
    o.fillRule = s.fillRule;
    // The colour's alpha multiplies fill-opacity, so fill-opacity 0.5 with alpha 0.8 gives 0.4.
    if (!s.fill.none) o.fillOpacity = roundTo(s.fillOpacity * s.fill.color.alpha, 3);
    // The fill keeps the first stop colour as a flat fallback. gradientOpacity takes only
    // fill-opacity, because the stops carry their own alpha.
    if (!s.fill.none && !s.fillGradient.empty()) {
      o.fillGradient = gradientIndex(s.fillGradient);
      if (o.fillGradient >= 0) o.gradientOpacity = roundTo(s.fillOpacity, 3);
    }
    o.opacity = roundTo(s.opacity, 3);
    if (stroked) {
      o.stroke = s.stroke.color.hex;
      o.strokeWidth = roundTo(strokeWidth, 3);
      o.strokeOpacity = roundTo(s.strokeOpacity * s.stroke.color.alpha, 3);
      o.strokeLinejoin = s.strokeLinejoin;
      o.strokeLinecap = s.strokeLinecap;
    }
    if (s.transform) o.transform = *s.transform;
    o.hidden = s.hidden;
    result_.document.objects.push_back(std::move(o));
  }

  // The drawing record of the gradient `id` in the document, added when first used; -1 when it
  // cannot be drawn or the document already holds kMaxGradients.
  int32_t gradientIndex(const std::string& id) {
    // Results are cached, including -1, so each id is read at most once.
    if (const auto it = gradientIndices_.find(id); it != gradientIndices_.end()) return it->second;
    int32_t index = -1;
    std::vector<int32_t> chain;
    // The chain starts at the named element and follows href. It is capped at kMaxGradientLinks +
    // 1 elements, so it always ends.
    for (auto at = gradientElements_.find(id); at != gradientElements_.end() && chain.size() <= size_t{kMaxGradientLinks};
         at = at->second.href.empty() ? gradientElements_.end() : gradientElements_.find(at->second.href))
      chain.push_back(at->second.element);
    std::vector<Gradient>& list = result_.document.gradients;
    // Past kMaxGradients, or when readGradient refuses, the index stays -1 and the object keeps
    // its flat colour.
    if (list.size() < kMaxGradients && !chain.empty())
      if (std::optional<Gradient> g = readGradient(xml_, chain, result_.document.viewBox)) {
        index = static_cast<int32_t>(list.size());
        list.push_back(std::move(*g));
      }
    gradientIndices_.emplace(id, index);
    return index;
  }

  static bool validName(std::string_view id) {
    // A name has 1 to 64 characters, starts with a letter or '_', and continues with letters,
    // digits, '_', '.' or '-'. "Layer_1" is accepted, while "1a" and "my shape" are refused.
    if (id.empty() || id.size() > 64) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(id[0]) && id[0] != '_') return false;
    for (char c : id.substr(1))
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '.' && c != '-') return false;
    return true;
  }

  const XmlDocument& xml_;
  const SvgImportLimits& limits_;
  struct GradientElement {
    int32_t element;
    std::string stop;       // its own first stop colour, or empty
    // Views into the attribute strings of xml_, valid while it lives.
    std::string_view href;  // the id its href names, or empty
  };
  // The keys are views into xml_ attribute strings.
  std::unordered_map<std::string_view, GradientElement> gradientElements_;  // by id, the first of an id
  // Id to first stop colour, only for ids whose chain reached a stop within kMaxGradientLinks.
  std::map<std::string, Rgba> gradients_;
  std::unordered_map<std::string, int32_t> gradientIndices_;  // id -> index in the document, or -1
  SvgImportResult result_;
  std::unordered_map<std::string, size_t> reasonIndex_;  // position of each reason in result_.skipped
};

}  // namespace

SvgImportResult importSvg(std::string_view text, const SvgImportLimits& limits) {
  // xml outlives the temporary Importer, whose references into it end with this statement.
  const XmlDocument xml = readXml(text);
  return Importer(xml, limits).run();
}

}  // namespace kp
