/*
 * Converts the separation document, film settings, film job, inspection input and results between
 * JsonValue trees or JSON text and the engine's structs. Each reader starts from a default-built
 * struct and overwrites a field only when its value has the right type and lies in range, so a
 * non-object input returns the defaults. Lists are capped, and entries that fail validation are
 * skipped. Channel sources are remapped to the palette colours that survive. Writers build text
 * with JsonObjectWriter and writeArray, and the test checks that reading what separationDocJson
 * writes gives back an equal document.
 */
#include "engine/separation/separation_json.h"

#include <algorithm>
#include <cmath>

#include "engine/core/color.h"
#include "engine/halftone/settings.h"

namespace kp {
namespace {

// A present string longer than maxBytes is replaced by fallback rather than cut, the same as a
// missing or non-string value. For example, a 61-byte channel id read with maxBytes 60 becomes "",
// and the channel is then skipped.
std::string textOr(const JsonValue& o, const char* key, const std::string& fallback, size_t maxBytes) {
  const JsonValue* v = o.find(key);
  return v && v->isString() && v->string.size() <= maxBytes ? v->string : fallback;
}

// "#rrggbb" (lower case) or none.
std::optional<std::string> strictHex(const JsonValue* v) {
  // Only the seven-character '#' form reaches parseHexColor. Re-encoding with toHex makes equal
  // colours equal as strings, so "#0000FF" is stored the same as "#0000ff".
  if (!v || !v->isString() || v->string.size() != 7 || v->string[0] != '#') return std::nullopt;
  const auto c = parseHexColor(v->string);
  return c ? std::optional(toHex(*c)) : std::nullopt;
}

// Returns null unless the key holds an array, so each caller can guard its loop with a single if.
const JsonValue* arrayOf(const JsonValue& o, const char* key) {
  const JsonValue* v = o.find(key);
  return v && v->type == JsonValue::Type::array ? v : nullptr;
}

// Starts from s, the caller's current screen, and overrides a field only when it is present and
// valid. A shape name that matches none of the four names leaves s.shape as it was.
ChannelScreen readScreen(const JsonValue* v, ChannelScreen s) {
  if (!v || !v->isObject()) return s;
  s.enabled = boolOr(v, "enabled", s.enabled);
  s.lpi = numberIn(v, "lpi", s.lpi, 5, 200);
  s.angleDeg = numberIn(v, "angleDeg", s.angleDeg, -360, 360);
  const std::string shape = textOr(*v, "shape", "", 16);
  for (DotShape d : {DotShape::circle, DotShape::square, DotShape::diamond, DotShape::line})
    if (shape == shapeName(d)) s.shape = d;
  return s;
}

// Writes the same four keys that readScreen reads, so a screen survives the round trip.
void writeScreen(std::string& out, const ChannelScreen& s) {
  JsonObjectWriter w(out);
  w.flag("enabled", s.enabled);
  w.num("lpi", s.lpi);
  w.num("angleDeg", s.angleDeg);
  w.str("shape", shapeName(s.shape));
}

// Emits a bracketed list with commas only between items, and each call of `each` must append
// exactly one JSON value. An empty vector gives "[]".
template <class T, class F>
void writeArray(std::string& out, const std::vector<T>& items, F&& each) {
  out.push_back('[');
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    each(out, items[i]);
  }
  out.push_back(']');
}

void writeNumbers(std::string& out, const std::vector<double>& v) {
  writeArray(out, v, [](std::string& o, double x) { appendJsonNumber(o, x); });
}

// A non-number item becomes 0 instead of being dropped, so each value keeps its position in the
// list.
std::vector<double> numbers(const JsonValue& o, const char* key) {
  std::vector<double> out;
  if (const JsonValue* a = arrayOf(o, key))
    for (const JsonValue& x : a->items) out.push_back(x.isNumber() ? x.number : 0);
  return out;
}

}  // namespace

SeparationDoc readSeparationDoc(const JsonValue& v) {
  SeparationDoc doc;
  if (!v.isObject()) return doc;
  // Any mode text other than "cmyk" or "simulated", including a missing or over-long one, reads as
  // spot.
  const std::string mode = textOr(v, "mode", "spot", 16);
  doc.mode = mode == "cmyk" ? SeparationMode::cmyk : mode == "simulated" ? SeparationMode::simulated : SeparationMode::spot;
  // Invalid palette colours are dropped and the channels' sources renumbered to match.
  std::vector<int32_t> newIndex;
  // newIndex has one slot per palette entry read, holding that entry's position in doc.palette, or
  // -1 if it was dropped. For example, ["#ff0000","red","#0000FF"] gives newIndex {0,-1,1} and
  // palette {"#ff0000","#0000ff"}.
  if (const JsonValue* pal = arrayOf(v, "palette"))
    for (const JsonValue& p : pal->items) {
      // The cap counts entries read, invalid ones included, so only the first kMaxPalette input
      // positions can ever be used as sources.
      if (newIndex.size() >= kMaxPalette) break;
      const auto hex = strictHex(&p);
      newIndex.push_back(hex ? static_cast<int32_t>(doc.palette.size()) : -1);
      if (hex) doc.palette.push_back(*hex);
    }
  // Channels are read after the palette because their sources are translated through newIndex.
  if (const JsonValue* chs = arrayOf(v, "channels"))
    for (const JsonValue& c : chs->items) {
      if (doc.channels.size() >= kMaxChannels) break;
      if (!c.isObject()) continue;
      SeparationChannel ch;
      ch.id = textOr(c, "id", "", 60);
      const auto color = strictHex(c.find("color"));
      // A channel is skipped outright for an empty id, an id already taken by an earlier channel
      // (the first one wins), or a missing or invalid colour.
      if (ch.id.empty() || channelIndex(doc, ch.id) >= 0 || !color) continue;
      ch.color = *color;
      ch.name = textOr(c, "name", "", 120);
      ch.visible = boolOr(&c, "visible", true);
      // A source is kept only if it is a whole, non-negative number naming a surviving entry, and
      // it is stored as the new index. With the newIndex above, [0,2,1,99] gives {0,1}: 1 maps to
      // a dropped colour and 99 is out of range. Repeated indices are kept.
      if (const JsonValue* s = arrayOf(c, "sources"))
        for (const JsonValue& i : s->items)
          if (i.isNumber() && i.number == std::floor(i.number) && i.number >= 0 && i.number < newIndex.size() &&
              newIndex[static_cast<size_t>(i.number)] >= 0 && ch.sources.size() < kMaxPalette)
            ch.sources.push_back(newIndex[static_cast<size_t>(i.number)]);
      // Starts from the channel's constructed screen, so a missing halftone object keeps those
      // values.
      ch.halftone = readScreen(c.find("halftone"), ch.halftone);
      // A value outside the range reads as the value below it, so a trapMm of -3 becomes 0.
      ch.trapMm = numberIn(&c, "trapMm", 0, 0, 10);
      ch.density = numberIn(&c, "density", 1, 0, 4);
      ch.gamma = numberIn(&c, "gamma", 1, 0.05, 10);
      ch.locked = boolOr(&c, "locked", false);
      // Role text is limited to two bytes. Longer or unknown text matches no role name and leaves
      // ch.role as constructed.
      const std::string role = textOr(c, "role", "", 2);
      for (InkRole r : {InkRole::c, InkRole::m, InkRole::y, InkRole::k})
        if (role == inkRoleName(r)) ch.role = r;
      doc.channels.push_back(std::move(ch));
    }
  if (const JsonValue* eds = arrayOf(v, "edits"))
    for (const JsonValue& e : eds->items) {
      if (doc.edits.size() >= kMaxEdits) break;
      if (!e.isObject()) continue;
      RegionEdit ed;
      // The -1 fallbacks lie outside [0, 1], so a missing or out-of-range coordinate leaves a
      // negative x or y and the edit is dropped, as the test's x of 2 shows.
      ed.x = numberIn(&e, "x", -1, 0, 1), ed.y = numberIn(&e, "y", -1, 0, 1);
      const std::string m = textOr(e, "mode", "", 8);
      if (ed.x < 0 || ed.y < 0 || (m != "move" && m != "add" && m != "remove")) continue;
      ed.mode = m == "move" ? EditMode::move : m == "add" ? EditMode::add : EditMode::remove;
      // Only move and add need a target. For remove, "to" is ignored and ed.to stays empty. The
      // target id is not checked against the channels here.
      if (ed.mode != EditMode::remove) {
        const std::string to = textOr(e, "to", "", 60);
        if (to.empty()) continue;
        ed.to = to;
      }
      doc.edits.push_back(ed);
    }
  // Without a white object, doc.white keeps what SeparationDoc constructs. With one, each missing
  // field takes the fallback given here.
  if (const JsonValue* w = v.find("white"); w && w->isObject()) {
    doc.white.enabled = boolOr(w, "enabled", false);
    doc.white.chokeMm = numberIn(w, "chokeMm", 0.3, 0, 10);
    doc.white.coverage = numberIn(w, "coverage", 1, 0, 1);
    // Excluded ids are kept as text even when no channel has that id.
    if (const JsonValue* ex = arrayOf(*w, "exclude"))
      for (const JsonValue& id : ex->items)
        if (id.isString() && id.string.size() <= 60 && doc.white.exclude.size() < kMaxChannels)
          doc.white.exclude.push_back(id.string);
    if (const JsonValue* rm = arrayOf(*w, "removed"))
      for (const JsonValue& p : rm->items) {
        // The cap check uses continue rather than break, so once the list is full the remaining
        // points are only skipped.
        if (!p.isObject() || doc.white.removed.size() >= kMaxEdits) continue;
        const double x = numberIn(&p, "x", -1, 0, 1), y = numberIn(&p, "y", -1, 0, 1);
        if (x >= 0 && y >= 0) doc.white.removed.push_back({x, y});
      }
    doc.white.halftone = readScreen(w->find("halftone"), doc.white.halftone);
  }
  if (const JsonValue* c = v.find("cmyk"); c && c->isObject()) {
    doc.cmyk.gcr = numberIn(c, "gcr", 1, 0, 1);
    doc.cmyk.inkLimit = numberIn(c, "inkLimit", 3, 1, 4);
  }
  // A non-number softness such as "x" reads as 18.
  doc.softness = numberIn(&v, "softness", 18, 0, 1000);
  return doc;
}

// Malformed text throws from parseJson; the test expects UserError for "{". The limits are 4 << 20
// = 4194304 bytes and a nesting depth of 16.
SeparationDoc parseSeparationDoc(std::string_view json) {
  return readSeparationDoc(parseJson(json, "Documento de separação inválido.", {.maxBytes = 4 << 20, .maxDepth = 16}));
}

// Writes every field except locked and role when they hold their defaults. The reader restores
// those same defaults when the keys are absent.
std::string separationDocJson(const SeparationDoc& doc) {
  std::string out;
  JsonObjectWriter w(out);
  w.str("mode", separationModeName(doc.mode));
  writeArray(w.key("palette"), doc.palette, [](std::string& o, const std::string& h) { appendJsonString(o, h); });
  writeArray(w.key("channels"), doc.channels, [](std::string& o, const SeparationChannel& c) {
    JsonObjectWriter cw(o);
    cw.str("id", c.id);
    cw.str("name", c.name);
    cw.str("color", c.color);
    cw.flag("visible", c.visible);
    writeArray(cw.key("sources"), c.sources, [](std::string& s, int32_t i) { appendJsonNumber(s, i); });
    writeScreen(cw.key("halftone"), c.halftone);
    cw.num("trapMm", c.trapMm);
    cw.num("density", c.density);
    cw.num("gamma", c.gamma);
    if (c.locked) cw.flag("locked", true);
    if (c.role != InkRole::none) cw.str("role", inkRoleName(c.role));
  });
  writeArray(w.key("edits"), doc.edits, [](std::string& o, const RegionEdit& e) {
    JsonObjectWriter ew(o);
    ew.num("x", e.x);
    ew.num("y", e.y);
    ew.str("mode", editModeName(e.mode));
    // A remove edit has no target and is written as "to": null, which the reader ignores for
    // remove.
    if (e.to) ew.str("to", *e.to);
    else ew.null("to");
  });
  {
    // The block ends ww's lifetime before w writes its next key; the cmyk block below does the
    // same.
    JsonObjectWriter ww(w.key("white"));
    ww.flag("enabled", doc.white.enabled);
    ww.num("chokeMm", doc.white.chokeMm);
    ww.num("coverage", doc.white.coverage);
    writeArray(ww.key("exclude"), doc.white.exclude, [](std::string& o, const std::string& id) { appendJsonString(o, id); });
    writeArray(ww.key("removed"), doc.white.removed, [](std::string& o, const RelativePoint& p) {
      JsonObjectWriter pw(o);
      pw.num("x", p.x);
      pw.num("y", p.y);
    });
    writeScreen(ww.key("halftone"), doc.white.halftone);
  }
  {
    JsonObjectWriter cw(w.key("cmyk"));
    cw.num("gcr", doc.cmyk.gcr);
    cw.num("inkLimit", doc.cmyk.inkLimit);
  }
  w.num("softness", doc.softness);
  return out;
}

// Starts from the FilmSettings defaults. Only "negative" selects negative polarity; any other text
// gives positive.
FilmSettings readFilmSettings(const JsonValue& v) {
  FilmSettings s;
  if (!v.isObject()) return s;
  s.artWidthMm = numberIn(&v, "artWidthMm", s.artWidthMm, 0, 100000);
  s.artHeightMm = numberIn(&v, "artHeightMm", s.artHeightMm, 0, 100000);
  s.marginMm = numberIn(&v, "marginMm", s.marginMm, 0, 1000);
  s.dpi = numberIn(&v, "dpi", s.dpi, 50, 2400);
  s.polarity = textOr(v, "polarity", "positive", 16) == "negative" ? FilmPolarity::negative : FilmPolarity::positive;
  s.marks = boolOr(&v, "marks", true);
  s.labels = boolOr(&v, "labels", true);
  return s;
}

std::string filmGeometryJson(const FilmGeometry& g) {
  std::string out;
  JsonObjectWriter w(out);
  w.num("pxPerMm", g.pxPerMm);
  w.num("margin", g.margin);
  w.num("artW", g.artW);
  w.num("artH", g.artH);
  w.num("filmW", g.filmW);
  w.num("filmH", g.filmH);
  return out;
}

FilmJobRequest parseFilmJob(std::string_view json) {
  const JsonValue v = parseJson(json, "Pedido de fotolitos inválido.", {.maxBytes = 4 << 20, .maxDepth = 16});
  FilmJobRequest r;
  if (!v.isObject()) return r;
  // The doc must be read before "only", because a numeric "only" is checked against this doc's
  // channel count.
  if (const JsonValue* d = v.find("doc")) r.job.doc = readSeparationDoc(*d);
  if (const JsonValue* s = v.find("settings")) r.job.settings = readFilmSettings(*s);
  // Any fileColor other than "bilevel" gives gray.
  r.job.color = textOr(v, "fileColor", "gray", 16) == "bilevel" ? PngColor::bilevel : PngColor::gray;
  r.job.artName = textOr(v, "artName", "arte", 240);
  // "base" sets onlyBase. An in-range number is truncated by the cast, so 1.7 selects channel 1.
  // Anything else leaves both fields as constructed.
  if (const JsonValue* only = v.find("only")) {
    if (only->isString() && only->string == "base") r.job.onlyBase = true;
    if (only->isNumber() && only->number >= 0 && only->number < r.job.doc.channels.size())
      r.job.onlyChannel = static_cast<int32_t>(only->number);
  }
  // The fabric is set only for a strict "#rrggbb" colour; otherwise the package keeps its
  // constructed fabric.
  if (const auto fabric = strictHex(v.find("fabric"))) r.package.fabric = hexColorOrBlack(*fabric);
  r.package.createdAt = textOr(v, "createdAt", "", 64);
  // Each date part has its own range and fallback, so a partial date object fills the rest from
  // the fallbacks. The casts truncate fractional parts.
  if (const JsonValue* d = v.find("date"); d && d->isObject())
    r.package.date = {static_cast<int32_t>(numberIn(d, "year", 1980, 1980, 2107)),
                      static_cast<int32_t>(numberIn(d, "month", 1, 1, 12)),
                      static_cast<int32_t>(numberIn(d, "day", 1, 1, 31)),
                      static_cast<int32_t>(numberIn(d, "hours", 0, 0, 23)),
                      static_cast<int32_t>(numberIn(d, "minutes", 0, 0, 59)),
                      static_cast<int32_t>(numberIn(d, "seconds", 0, 0, 59))};
  return r;
}

// Each list keeps one item per input position: a non-boolean grade becomes false and a non-number
// becomes 0.
InspectionInput readInspectionInput(const JsonValue& v) {
  InspectionInput in;
  if (!v.isObject()) return in;
  in.coverage = numbers(v, "coverage");
  if (const JsonValue* g = arrayOf(v, "graded"))
    for (const JsonValue& x : g->items) in.graded.push_back(x.isBoolean() && x.boolean);
  in.thinShare = numbers(v, "thinShare");
  // Read as a double in [0, 1e9], then truncated to int32.
  in.baseVanished = static_cast<int32_t>(numberIn(&v, "baseVanished", 0, 0, 1e9));
  in.partialAlpha = boolOr(&v, "partialAlpha", false);
  in.darkFabric = boolOr(&v, "darkFabric", false);
  return in;
}

// Emits a JSON array of {level, code, message} objects in input order; an empty list gives "[]".
std::string findingsJson(const std::vector<InspectionFinding>& findings) {
  std::string out;
  writeArray(out, findings, [](std::string& o, const InspectionFinding& f) {
    JsonObjectWriter w(o);
    w.str("level", findingLevelName(f.level));
    w.str("code", f.code);
    w.str("message", f.message);
  });
  return out;
}

// Reports counts and presence flags instead of pixel data. channels is the number of masks, and
// base and baseRaw say whether those optionals are set.
std::string separationSummaryJson(const SeparationResult& r) {
  std::string out;
  JsonObjectWriter w(out);
  w.num("w", r.w);
  w.num("h", r.h);
  w.num("channels", static_cast<double>(r.masks.size()));
  w.flag("base", r.base.has_value());
  w.flag("baseRaw", r.baseRaw.has_value());
  w.num("baseVanished", r.baseVanished);
  w.flag("baseEmpty", r.baseEmpty);
  writeNumbers(w.key("coverage"), r.coverage);
  writeArray(w.key("editLabels"), r.editLabels, [](std::string& o, int32_t x) { appendJsonNumber(o, x); });
  return out;
}

}  // namespace kp
