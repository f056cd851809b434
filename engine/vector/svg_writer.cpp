/*
 * Serialises a VectorDocument to SVG text, escaping every attribute value and formatting every
 * number with kWriterNumber. Attributes that hold their default (opacity 1, empty text) are left
 * out, and stroke details appear only when a stroke colour is set.
 */
#include "engine/vector/svg_writer.h"

#include "engine/vector/svg_number.h"

namespace kp {
namespace {

// Shared by the view box and all numeric attributes, so every number is written in the same
// format.
constexpr NumberFormat kWriterNumber{3, false};

// Escapes the value, so any text field can be placed inside the double quotes.
void attribute(std::string& out, const char* name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
}

void numberAttribute(std::string& out, const char* name, double value) {
  attribute(out, name, formatNumber(value, kWriterNumber));
}

}  // namespace

// Only these four characters are replaced; an apostrophe is left as is. Every value this file
// writes sits inside double quotes.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string writeSvg(const VectorDocument& doc, const SvgWriteOptions& options) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (!options.credit.empty()) {
    std::string credit;
    appendEscaped(credit, options.credit);
    // A comment may not contain "--", so each pair is replaced by a three-byte sequence with no
    // hyphen. The search restarts where the replacement begins, so "---" becomes that sequence
    // followed by a single '-'.
    for (size_t at = credit.find("--"); at != std::string::npos; at = credit.find("--", at))
      credit.replace(at, 2, "\xE2\x80\x94");
    out += "<!-- " + credit + " -->\n";
  }
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
  attribute(out, "width", doc.width);
  attribute(out, "height", doc.height);
  std::string viewBox;
  for (size_t i = 0; i < 4; ++i) {
    if (i) viewBox += ' ';
    appendNumber(viewBox, doc.viewBox[i], kWriterNumber);
  }
  attribute(out, "viewBox", viewBox);
  out += ">\n";
  if (!doc.title.empty()) {
    out += "<title>";
    appendEscaped(out, doc.title);
    out += "</title>\n";
  }
  for (const VectorObject& o : doc.objects) {
    // Hidden objects are dropped unless includeHidden is set; when written, they carry
    // display="none".
    if (o.hidden && !options.includeHidden) continue;
    out += "<path";
    if (!o.name.empty()) attribute(out, "id", o.name);
    attribute(out, "d", o.d);
    attribute(out, "fill", o.fill);
    if (!o.fillRule.empty()) attribute(out, "fill-rule", o.fillRule);
    // Opacities are written only when below 1, which matches the default of the document fields.
    if (o.fillOpacity < 1) numberAttribute(out, "fill-opacity", o.fillOpacity);
    // stroke-width and the other stroke settings are written only with a stroke colour, and
    // stroke-width is then always written.
    if (!o.stroke.empty()) {
      attribute(out, "stroke", o.stroke);
      numberAttribute(out, "stroke-width", o.strokeWidth);
      if (o.strokeOpacity < 1) numberAttribute(out, "stroke-opacity", o.strokeOpacity);
      if (!o.strokeLinejoin.empty()) attribute(out, "stroke-linejoin", o.strokeLinejoin);
      if (!o.strokeLinecap.empty()) attribute(out, "stroke-linecap", o.strokeLinecap);
    }
    if (o.opacity < 1) numberAttribute(out, "opacity", o.opacity);
    if (!o.transform.empty()) attribute(out, "transform", o.transform);
    if (o.hidden) attribute(out, "display", "none");
    out += "/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace kp
