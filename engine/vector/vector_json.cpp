/*
 * Converts vector documents, import and validation results and normalisation statistics to JSON,
 * and reads documents, option objects and path editing requests from JSON. Output is built from
 * members that each end in a comma; closeObject then turns the final comma into the closing
 * bracket. Readers use require for mandatory members, which throws UserError with the caller's
 * message. They use numberOr and stringOr for optional members, which fall back to a default when
 * a member is absent or has the wrong type. pathRequestJson dispatches on the request's op to the
 * path editing functions and returns their results as JSON.
 */
#include "engine/vector/vector_json.h"

#include "engine/core/error.h"
#include "engine/core/json.h"
#include "engine/vector/editable_path.h"
#include "engine/vector/path_edit.h"

namespace kp {
namespace {

// Limits passed to parseJson for documents and path editing requests; the first value is 64 << 20
// = 67,108,864. The option readers parse without these limits.
constexpr JsonLimits kDocumentLimits{64LL << 20, 8};

void key(std::string& out, const char* name) {
  appendJsonString(out, name);
  out += ':';
}

// Each member helper appends a trailing comma, so the next member or closeObject can follow
// directly.
void stringMember(std::string& out, const char* name, std::string_view value) {
  key(out, name);
  appendJsonString(out, value);
  out += ',';
}

void numberMember(std::string& out, const char* name, double value) {
  key(out, name);
  appendJsonNumber(out, value);
  out += ',';
}

// Replaces the trailing comma left by the last member with close. When nothing was appended since
// the opening bracket, close is appended instead, so an empty skipped list gives {}.
void closeObject(std::string& out, char close = '}') {
  if (out.back() == ',') out.back() = close;
  else out += close;
}

void appendPoint(std::string& out, Vec2 p) {
  out += '[';
  appendJsonNumber(out, p.x);
  out += ',';
  appendJsonNumber(out, p.y);
  out += ']';
}

// Returns the member only when it is present with exactly the given type; otherwise it throws
// UserError with message. So a numeric "width" is as bad as a missing one.
const JsonValue& require(const JsonValue& v, std::string_view name, JsonValue::Type type, const char* message) {
  const JsonValue* m = v.find(name);
  if (!m || m->type != type) throw UserError(message);
  return *m;
}

// A member of the wrong type counts as absent: "fillOpacity":"0.5" gives the fallback 1 rather
// than an error.
double numberOr(const JsonValue& v, std::string_view name, double fallback) {
  const JsonValue* m = v.find(name);
  return m && m->isNumber() ? m->number : fallback;
}

std::string stringOr(const JsonValue& v, std::string_view name, std::string fallback) {
  const JsonValue* m = v.find(name);
  return m && m->isString() ? m->string : fallback;
}

}  // namespace

// Members mirror the VectorObject field names. Optional members are left out at their defaults
// (empty text, opacity not below 1, no stroke), and documentFromJson reads those defaults back.
// id, d and fill are always written, so each object has a trailing comma for closeObject to
// replace.
void appendDocumentJson(std::string& out, const VectorDocument& d) {
  out += '{';
  stringMember(out, "width", d.width);
  stringMember(out, "height", d.height);
  key(out, "viewBox");
  out += '[';
  for (size_t i = 0; i < 4; ++i) {
    if (i) out += ',';
    appendJsonNumber(out, d.viewBox[i]);
  }
  out += "],";
  if (!d.title.empty()) stringMember(out, "title", d.title);
  key(out, "objects");
  out += '[';
  for (const VectorObject& o : d.objects) {
    out += '{';
    stringMember(out, "id", o.id);
    if (!o.name.empty()) stringMember(out, "name", o.name);
    stringMember(out, "d", o.d);
    stringMember(out, "fill", o.fill);
    if (!o.fillRule.empty()) stringMember(out, "fillRule", o.fillRule);
    if (o.fillOpacity < 1) numberMember(out, "fillOpacity", o.fillOpacity);
    if (o.opacity < 1) numberMember(out, "opacity", o.opacity);
    if (!o.stroke.empty()) {
      stringMember(out, "stroke", o.stroke);
      numberMember(out, "strokeWidth", o.strokeWidth);
      if (o.strokeOpacity < 1) numberMember(out, "strokeOpacity", o.strokeOpacity);
      if (!o.strokeLinejoin.empty()) stringMember(out, "strokeLinejoin", o.strokeLinejoin);
      if (!o.strokeLinecap.empty()) stringMember(out, "strokeLinecap", o.strokeLinecap);
    }
    if (!o.transform.empty()) stringMember(out, "transform", o.transform);
    // hidden is written only when true; when absent, it reads back as false.
    if (o.hidden) out += "\"hidden\":true,";
    closeObject(out);
    out += ',';
  }
  // The comma after the last object becomes the closing bracket.
  closeObject(out, ']');
  if (d.objects.empty()) out += ']';
  out += '}';
}

// skipped becomes an object that maps each reason text to its count, in report order.
std::string importResultJson(const SvgImportResult& r) {
  std::string out = "{\"document\":";
  appendDocumentJson(out, r.document);
  out += ",\"skipped\":{";
  for (const auto& [reason, n] : r.skipped) numberMember(out, reason.c_str(), static_cast<double>(n));
  closeObject(out);
  out += '}';
  return out;
}

// width, height, a four-number viewBox, and id, d and fill for each object are required. Any
// missing or mistyped one throws UserError with a single message. Values are copied as read, and
// objects keep their array order.
VectorDocument documentFromJson(std::string_view json) {
  const char* bad = "Documento vetorial inválido.";
  const JsonValue v = parseJson(json, bad, kDocumentLimits);
  VectorDocument d;
  d.width = require(v, "width", JsonValue::Type::string, bad).string;
  d.height = require(v, "height", JsonValue::Type::string, bad).string;
  const JsonValue& box = require(v, "viewBox", JsonValue::Type::array, bad);
  if (box.items.size() != 4) throw UserError(bad);
  for (size_t i = 0; i < 4; ++i) {
    if (!box.items[i].isNumber()) throw UserError(bad);
    d.viewBox[i] = box.items[i].number;
  }
  d.title = stringOr(v, "title", "");
  for (const JsonValue& o : require(v, "objects", JsonValue::Type::array, bad).items) {
    VectorObject obj;
    obj.id = require(o, "id", JsonValue::Type::string, bad).string;
    obj.d = require(o, "d", JsonValue::Type::string, bad).string;
    obj.fill = require(o, "fill", JsonValue::Type::string, bad).string;
    obj.name = stringOr(o, "name", "");
    obj.fillRule = stringOr(o, "fillRule", "");
    obj.fillOpacity = numberOr(o, "fillOpacity", 1);
    obj.opacity = numberOr(o, "opacity", 1);
    obj.stroke = stringOr(o, "stroke", "");
    obj.strokeWidth = numberOr(o, "strokeWidth", 1);
    obj.strokeOpacity = numberOr(o, "strokeOpacity", 1);
    obj.strokeLinejoin = stringOr(o, "strokeLinejoin", "");
    obj.strokeLinecap = stringOr(o, "strokeLinecap", "");
    obj.transform = stringOr(o, "transform", "");
    const JsonValue* hidden = o.find("hidden");
    // Only a JSON true sets hidden; a string or a number leaves it false.
    obj.hidden = hidden && hidden->isBoolean() && hidden->boolean;
    d.objects.push_back(std::move(obj));
  }
  return d;
}

// viewBox, width and height are null when validation found none. errorCount can exceed the length
// of errors.
std::string validationJson(const SvgValidation& v) {
  std::string out = "{";
  out += v.ok ? "\"ok\":true," : "\"ok\":false,";
  key(out, "errors");
  out += '[';
  for (size_t i = 0; i < v.errors.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, v.errors[i]);
  }
  out += "],";
  numberMember(out, "errorCount", static_cast<double>(v.errorCount));
  numberMember(out, "paths", static_cast<double>(v.paths));
  numberMember(out, "colors", static_cast<double>(v.colors));
  key(out, "viewBox");
  if (v.viewBox) {
    out += '[';
    for (size_t i = 0; i < 4; ++i) {
      if (i) out += ',';
      appendJsonNumber(out, (*v.viewBox)[i]);
    }
    out += "],";
  } else {
    out += "null,";
  }
  // Both optional texts share one loop through pointers to the fields. The comma left after height
  // is replaced by closeObject.
  for (const auto& [name, value] : {std::pair{"width", &v.width}, std::pair{"height", &v.height}}) {
    key(out, name);
    if (*value) appendJsonString(out, **value);
    else out += "null";
    out += ',';
  }
  closeObject(out);
  return out;
}

std::string normalisedJson(const NormalisedSvg& n) {
  std::string out = "{";
  stringMember(out, "svg", n.svg);
  out += "\"stats\":{";
  numberMember(out, "paths", static_cast<double>(n.stats.paths));
  numberMember(out, "colors", static_cast<double>(n.stats.colors));
  numberMember(out, "commands", static_cast<double>(n.stats.commands));
  numberMember(out, "bytes", static_cast<double>(n.stats.bytes));
  numberMember(out, "viewWidth", n.stats.viewWidth);
  numberMember(out, "viewHeight", n.stats.viewHeight);
  closeObject(out);
  out += '}';
  return out;
}

NormaliseOptions normaliseOptionsFromJson(std::string_view json) {
  const char* bad = "Opções de normalização inválidas.";
  // Empty input is read as {}, so every option takes its default.
  const JsonValue v = parseJson(json.empty() ? "{}" : json, bad);
  NormaliseOptions o;
  o.widthMm = numberOr(v, "widthMm", 0);
  o.heightMm = numberOr(v, "heightMm", 0);
  // Any tracer value other than "color" selects contour.
  o.tracer = stringOr(v, "tracer", "contour") == "color" ? Tracer::color : Tracer::contour;
  if (const JsonValue* p = v.find("palette"); p && p->type == JsonValue::Type::array) {
    for (const JsonValue& c : p->items) {
      // Each palette entry must hold three numbers from 0 to 255, and the cast truncates
      // fractions, so 12.7 becomes 12. A palette member that is not an array is ignored.
      if (c.items.size() != 3) throw UserError(bad);
      std::array<int32_t, 3> rgb{};
      for (size_t i = 0; i < 3; ++i) {
        if (!c.items[i].isNumber() || c.items[i].number < 0 || c.items[i].number > 255) throw UserError(bad);
        rgb[i] = static_cast<int32_t>(c.items[i].number);
      }
      o.palette.push_back(rgb);
    }
  }
  return o;
}

SvgWriteOptions writeOptionsFromJson(std::string_view json) {
  const JsonValue v = parseJson(json.empty() ? "{}" : json, "Opções do SVG inválidas.");
  SvgWriteOptions o;
  o.credit = stringOr(v, "credit", "");
  const JsonValue* h = v.find("includeHidden");
  // Only a JSON true turns on hidden output.
  o.includeHidden = h && h->isBoolean() && h->boolean;
  return o;
}

TraceRequest traceRequestFromJson(std::string_view json) {
  const JsonValue v = parseJson(json.empty() ? "{}" : json, "Parâmetros do traçado inválidos.");
  TraceRequest r;
  // Each parameter keeps the TraceRequest default when it is absent or not a number.
  r.fill = stringOr(v, "fill", r.fill);
  TraceParams& p = r.params;
  p.epsilon = numberOr(v, "epsilon", p.epsilon);
  p.alphaMax = numberOr(v, "alphaMax", p.alphaMax);
  p.mergeTol = numberOr(v, "mergeTol", p.mergeTol);
  p.unit = numberOr(v, "unit", p.unit);
  p.minEdge = numberOr(v, "minEdge", p.minEdge);
  p.minTurn = numberOr(v, "minTurn", p.minTurn);
  p.minArea = numberOr(v, "minArea", p.minArea);
  // unit must be above zero; the !(… > 0) form rejects NaN too.
  if (!(p.unit > 0)) throw UserError("Parâmetros do traçado inválidos.");
  return r;
}

namespace {

// The member must have two items, both numbers, which are read as x and y.
Vec2 pointOf(const JsonValue& v, std::string_view name) {
  const JsonValue* m = v.find(name);
  if (!m || m->items.size() != 2 || !m->items[0].isNumber() || !m->items[1].isNumber())
    throw UserError("Pedido de edição de caminho inválido.");
  return {m->items[0].number, m->items[1].number};
}

int32_t intOf(const JsonValue& v, std::string_view name) {
  const JsonValue* m = v.find(name);
  // The ±1e9 bound keeps the cast within int32_t range. Fractions truncate toward zero, so 2.9
  // becomes 2.
  if (!m || !m->isNumber() || m->number < -1e9 || m->number > 1e9) throw UserError("Pedido de edição de caminho inválido.");
  return static_cast<int32_t>(m->number);
}

// Writes each subpath's start point, closed flag and segments; c1 and c2 appear only for curve
// segments. arcsConverted is reported after the subpaths.
std::string pathJson(const EditablePath& p) {
  std::string out = "{\"subpaths\":[";
  for (size_t i = 0; i < p.subpaths.size(); ++i) {
    const Subpath& s = p.subpaths[i];
    if (i) out += ',';
    out += "{\"start\":";
    appendPoint(out, s.start);
    out += s.closed ? ",\"closed\":true,\"segments\":[" : ",\"closed\":false,\"segments\":[";
    for (size_t k = 0; k < s.segments.size(); ++k) {
      const PathSegment& g = s.segments[k];
      if (k) out += ',';
      out += '{';
      if (g.curve) {
        out += "\"c1\":";
        appendPoint(out, g.c1);
        out += ",\"c2\":";
        appendPoint(out, g.c2);
        out += ',';
      }
      out += "\"to\":";
      appendPoint(out, g.to);
      out += '}';
    }
    out += "]}";
  }
  out += "],\"arcsConverted\":";
  appendJsonNumber(out, static_cast<double>(p.arcsConverted));
  out += '}';
  return out;
}

// The reply for the edits whose only result is new path data.
std::string dJson(const EditablePath& p) {
  std::string out = "{\"d\":";
  appendJsonString(out, writePathData(p));
  out += '}';
  return out;
}

}  // namespace

std::string pathRequestJson(std::string_view request) {
  const char* bad = "Pedido de edição de caminho inválido.";
  const JsonValue v = parseJson(request, bad, kDocumentLimits);
  // A missing op or d reads as empty. An op that matches none of the branches below, empty
  // included, ends in UserError.
  const std::string op = stringOr(v, "op", "");
  const std::string d = stringOr(v, "d", "");
  // sample is answered before parsePathData runs, using the raw d and the requested max.
  if (op == "sample") {
    const PathSamples s = samplePathData(d, intOf(v, "max"));
    std::string out = "{\"points\":[";
    for (size_t i = 0; i < s.points.size(); ++i) {
      if (i) out += ',';
      appendPoint(out, s.points[i]);
    }
    out += "],\"total\":";
    appendJsonNumber(out, static_cast<double>(s.total));
    out += '}';
    return out;
  }
  const EditablePath path = parsePathData(d);
  // node reads subpath and node afresh at each call, so a request missing either one throws only
  // for ops that use a node.
  auto node = [&] { return NodeRef{intOf(v, "subpath"), intOf(v, "node")}; };
  // Falls back when the kind name is missing or not recognised by parseNodeKind.
  auto kindOf = [&](const char* name, NodeKind fallback) {
    const auto k = parseNodeKind(stringOr(v, name, ""));
    return k ? *k : fallback;
  };
  if (op == "parse") {
    std::string out = "{\"path\":" + pathJson(path) + ",\"d\":";
    appendJsonString(out, writePathData(path));
    out += '}';
    return out;
  }
  if (op == "nodeKind") {
    std::string out = "{\"kind\":";
    appendJsonString(out, nodeKindName(nodeKind(path, node())));
    out += ",\"position\":";
    appendPoint(out, nodePosition(path, node()));
    out += '}';
    return out;
  }
  if (op == "moveNode") return dJson(moveNode(path, node(), pointOf(v, "to")));
  if (op == "moveHandle") {
    const HandleSide side = stringOr(v, "side", "out") == "in" ? HandleSide::in : HandleSide::out;
    // Any side other than "in" means out, and the kind defaults to the node's current kind.
    return dJson(moveHandle(path, node(), side, pointOf(v, "to"), kindOf("kind", nodeKind(path, node()))));
  }
  // setNodeKind defaults to corner; split defaults t to 0.5.
  if (op == "setNodeKind") return dJson(setNodeKind(path, node(), kindOf("kind", NodeKind::corner)));
  if (op == "split") return dJson(splitSegment(path, intOf(v, "subpath"), intOf(v, "segment"), numberOr(v, "t", 0.5)));
  if (op == "deleteNode") {
    const NodeDeletion r = deleteNode(path, node());
    std::string out = "{\"d\":";
    appendJsonString(out, writePathData(r.path));
    // The reply pairs the new d with the selection returned by deleteNode.
    out += ",\"selection\":{\"subpath\":" + std::to_string(r.selection.subpath) +
           ",\"node\":" + std::to_string(r.selection.node) + "}}";
    return out;
  }
  if (op == "nearest") {
    const NearestPoint n = nearestPoint(path, pointOf(v, "point"));
    std::string out = "{";
    // The integer indices pass through numberMember as doubles. distance comes last, so
    // closeObject replaces its comma.
    numberMember(out, "subpath", n.subpath);
    numberMember(out, "segment", n.segment);
    numberMember(out, "t", n.t);
    key(out, "point");
    appendPoint(out, n.point);
    out += ',';
    numberMember(out, "distance", n.distance);
    closeObject(out);
    return out;
  }
  throw UserError(bad);
}

}  // namespace kp
