/*
 * Reads gang-sheet data from parsed JSON and writes results back as JSON text. The read functions
 * turn a roll, items, arts and placements into engine structs, skipping array entries without an
 * id and bounding every number. The append functions write arts, layouts, reports, problem lists
 * and statistics through JsonObjectWriter, building arrays by hand. An art's mask round-trips as a
 * lowercase hex string with four cells per digit.
 */
#include "engine/gangsheet/gang_json.h"

#include <cmath>

namespace kp {
namespace {

// A number outside [min, max], or of another type, gives nothing; it is not clamped.
std::optional<double> optionalNumber(const JsonValue* o, const char* key, double min, double max) {
  const JsonValue* v = o ? o->find(key) : nullptr;
  if (v && v->isNumber() && v->number >= min && v->number <= max) return v->number;
  return std::nullopt;
}

std::optional<PixelRect> readRect(const JsonValue* v) {
  if (!v || !v->isObject()) return std::nullopt;
  // The fallback -1 is below every minimum checked next, so a missing coordinate or size rejects
  // the whole rectangle. Values are rounded to whole pixels afterwards.
  const auto i = [&](const char* k) { return numberIn(v, k, -1, -1e9, 1e9); };
  if (i("x") < 0 || i("y") < 0 || i("w") < 1 || i("h") < 1) return std::nullopt;
  return PixelRect{static_cast<int32_t>(std::lround(i("x"))), static_cast<int32_t>(std::lround(i("y"))),
                   static_cast<int32_t>(std::lround(i("w"))), static_cast<int32_t>(std::lround(i("h")))};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Only lowercase digits are accepted, so an uppercase mask string fails to read.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<ArtMask> readMask(const JsonValue* v) {
  if (!v || !v->isObject()) return std::nullopt;
  ArtMask m;
  m.width = static_cast<int32_t>(numberIn(v, "width", 0, 1, 4096));
  m.height = static_cast<int32_t>(numberIn(v, "height", 0, 1, 4096));
  const std::string hex = stringOr(v, "cells");
  const int64_t n = int64_t{m.width} * m.height;
  // The hex text must have exactly ceil(n / 4) digits. Example: a 3 × 3 mask has 9 cells and needs
  // 3 digits, with the last digit's three low bits ignored.
  if (n <= 0 || static_cast<int64_t>(hex.size()) != (n + 3) / 4) return std::nullopt;
  m.cells.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const int d = hexDigit(hex[static_cast<size_t>(i / 4)]);
    if (d < 0) return std::nullopt;
    // Cell i is bit 3 - i % 4 of digit i / 4, most significant first. Example: "a" (1010) gives
    // cells 1, 0, 1, 0.
    m.cells[static_cast<size_t>(i)] = (d >> (3 - i % 4)) & 1;
  }
  return m;
}

void appendRect(std::string& out, const PixelRect& r) {
  JsonObjectWriter o(out);
  o.num("x", r.x), o.num("y", r.y), o.num("w", r.w), o.num("h", r.h);
}

}  // namespace

JsonValue parseGangJson(std::string_view text) { return parseJson(text, "Dados da bobina inválidos.", kGangJsonLimits); }

GangRoll readGangRoll(const JsonValue* v) {
  GangRoll r;
  if (!v || !v->isObject()) return r;
  const std::string preset = stringOr(v, "preset", r.preset);
  // A preset outside the listed values keeps the roll's default.
  if (preset == "30" || preset == "33" || preset == "58" || preset == "60" || preset == "custom") r.preset = preset;
  r.mediaWidthMm = numberIn(v, "mediaWidthMm", r.mediaWidthMm, 10, 5000);
  r.marginLeftMm = numberIn(v, "marginLeftMm", r.marginLeftMm, 0, 1000);
  r.marginRightMm = numberIn(v, "marginRightMm", r.marginRightMm, 0, 1000);
  r.marginTopMm = numberIn(v, "marginTopMm", r.marginTopMm, 0, 1000);
  r.marginBottomMm = numberIn(v, "marginBottomMm", r.marginBottomMm, 0, 1000);
  r.gapXMm = numberIn(v, "gapXMm", r.gapXMm, 0, 1000);
  r.gapYMm = numberIn(v, "gapYMm", r.gapYMm, 0, 1000);
  // dpi is bounded to 72..2400 and rounded to a whole number.
  r.dpi = static_cast<int32_t>(std::lround(numberIn(v, "dpi", r.dpi, 72, 2400)));
  r.maxLengthMm = optionalNumber(v, "maxLengthMm", 10, 1'000'000);
  r.pricePerMeter = optionalNumber(v, "pricePerMeter", 0, 1'000'000);
  return r;
}

std::vector<GangItem> readGangItems(const JsonValue* v) {
  std::vector<GangItem> items;
  if (!v || v->type != JsonValue::Type::array) return items;
  for (const JsonValue& e : v->items) {
    if (!e.isObject() || stringOr(&e, "id").empty()) continue;
    GangItem it;
    // Names are cut to 200 bytes.
    it.id = stringOr(&e, "id"), it.artId = stringOr(&e, "artId"), it.name = stringOr(&e, "name").substr(0, 200);
    // The lower bound of -1e9 lets zero and negative sizes and quantities through to the item
    // unchanged.
    it.widthMm = numberIn(&e, "widthMm", 0, -1e9, 100'000);
    it.heightMm = numberIn(&e, "heightMm", 0, -1e9, 100'000);
    it.lockAspect = boolOr(&e, "lockAspect", true);
    it.qty = numberIn(&e, "qty", 0, -1e9, 2000);
    it.allowRotate = boolOr(&e, "allowRotate", true);
    it.trim = boolOr(&e, "trim", false);
    it.crop = readRect(e.find("crop"));
    items.push_back(std::move(it));
  }
  return items;
}

std::vector<GangArt> readGangArts(const JsonValue* v) {
  std::vector<GangArt> arts;
  if (!v || v->type != JsonValue::Type::array) return arts;
  for (const JsonValue& e : v->items) {
    if (!e.isObject() || stringOr(&e, "id").empty()) continue;
    GangArt a;
    a.id = stringOr(&e, "id"), a.name = stringOr(&e, "name"), a.origin = stringOr(&e, "origin", "arquivo");
    // Any kind other than exactly "svg" is read as raster.
    a.kind = stringOr(&e, "kind") == "svg" ? ArtKind::svg : ArtKind::raster;
    a.pxW = static_cast<int32_t>(numberIn(&e, "pxW", 1, 1, 1e9));
    a.pxH = static_cast<int32_t>(numberIn(&e, "pxH", 1, 1, 1e9));
    a.hasAlpha = boolOr(&e, "hasAlpha", false), a.solidBg = boolOr(&e, "solidBg", false);
    a.alphaBox = readRect(e.find("alphaBox"));
    a.coverage = numberIn(&e, "coverage", 1, 0, 1);
    a.mask = readMask(e.find("mask"));
    if (auto dpi = optionalNumber(&e, "fileDpi", 1, 100'000)) a.fileDpi = static_cast<int32_t>(std::lround(*dpi));
    if (const JsonValue* mm = e.find("svgMm"); mm && mm->isObject()) {
      a.svgWidthMm = optionalNumber(mm, "widthMm", 0.01, 1e9), a.svgHeightMm = optionalNumber(mm, "heightMm", 0.01, 1e9);
      // The SVG size is kept only when both dimensions are valid.
      if (!a.svgWidthMm || !a.svgHeightMm) a.svgWidthMm.reset(), a.svgHeightMm.reset();
    }
    arts.push_back(std::move(a));
  }
  return arts;
}

std::vector<Placement> readPlacements(const JsonValue* v) {
  std::vector<Placement> out;
  if (!v || v->type != JsonValue::Type::array) return out;
  for (const JsonValue& e : v->items) {
    if (!e.isObject() || stringOr(&e, "itemId").empty()) continue;
    Placement p;
    p.itemId = stringOr(&e, "itemId");
    p.index = static_cast<int32_t>(numberIn(&e, "index", 0, 0, 1e6));
    // The key defaults to the copy key of item and index and is cut to 80 bytes.
    p.key = stringOr(&e, "key", copyKey(p.itemId, p.index)).substr(0, 80);
    p.xMm = numberIn(&e, "xMm", 0, -100'000, 100'000), p.yMm = numberIn(&e, "yMm", 0, -100'000, 100'000);
    p.wMm = numberIn(&e, "wMm", 0, 0, 100'000), p.hMm = numberIn(&e, "hMm", 0, 0, 100'000);
    // rot falls back to 90 when "rotated" is true. Any value other than 90, 180 or 270, such as
    // 45, becomes 0.
    const double rot = numberIn(&e, "rot", boolOr(&e, "rotated", false) ? 90 : 0, 0, 270);
    p.rot = rot == 90 || rot == 180 || rot == 270 ? static_cast<int32_t>(rot) : 0;
    p.manual = boolOr(&e, "manual", false);
    out.push_back(std::move(p));
  }
  return out;
}

void appendArtJson(std::string& out, const GangArt& a) {
  JsonObjectWriter o(out);
  o.str("id", a.id), o.str("name", a.name), o.str("origin", a.origin), o.str("kind", a.kind == ArtKind::svg ? "svg" : "raster");
  o.num("pxW", a.pxW), o.num("pxH", a.pxH), o.flag("hasAlpha", a.hasAlpha), o.flag("solidBg", a.solidBg);
  if (a.alphaBox) appendRect(o.key("alphaBox"), *a.alphaBox);
  else o.null("alphaBox");
  o.num("coverage", a.coverage);
  if (a.mask) {
    JsonObjectWriter m(o.key("mask"));
    m.num("width", a.mask->width), m.num("height", a.mask->height);
    // The digits start as '0', and each set cell ORs in its bit. Example: cells 1, 0, 1 give 8 | 2
    // = 10, written as 'a', which readMask reads back.
    std::string hex((a.mask->cells.size() + 3) / 4, '0');
    for (size_t i = 0; i < a.mask->cells.size(); ++i)
      if (a.mask->cells[i]) hex[i / 4] = "0123456789abcdef"[hexDigit(hex[i / 4]) | (8 >> (i % 4))];
    m.str("cells", hex);
  } else {
    o.null("mask");
  }
  // Missing optional values are written as null. svgMm, by contrast, is omitted unless both sizes
  // are present.
  if (a.fileDpi) o.num("fileDpi", *a.fileDpi);
  else o.null("fileDpi");
  if (a.svgWidthMm && a.svgHeightMm) {
    JsonObjectWriter mm(o.key("svgMm"));
    mm.num("widthMm", *a.svgWidthMm), mm.num("heightMm", *a.svgHeightMm);
  }
}

void appendLayoutJson(std::string& out, const GangLayout& layout) {
  JsonObjectWriter o(out);
  std::string& ps = o.key("placements");
  ps += '[';
  for (size_t i = 0; i < layout.placements.size(); ++i) {
    const Placement& p = layout.placements[i];
    if (i) ps += ',';
    JsonObjectWriter w(ps);
    w.str("key", p.key), w.str("itemId", p.itemId), w.num("index", p.index), w.num("xMm", p.xMm), w.num("yMm", p.yMm);
    // "rotated" is always written. "rot" and "manual" appear only when non-zero or true, and
    // readPlacements restores the same defaults when they are absent.
    w.num("wMm", p.wMm), w.num("hMm", p.hMm), w.flag("rotated", p.rotated());
    if (p.rot) w.num("rot", p.rot);
    if (p.manual) w.flag("manual", true);
  }
  ps += ']';
  std::string& us = o.key("unplaced");
  us += '[';
  for (size_t i = 0; i < layout.unplaced.size(); ++i) {
    if (i) us += ',';
    JsonObjectWriter w(us);
    w.str("itemId", layout.unplaced[i].itemId), w.num("index", layout.unplaced[i].index), w.str("reason", layout.unplaced[i].reason);
  }
  us += ']';
  o.str("sig", layout.sig);
}

void appendArrangeReportJson(std::string& out, const ArrangeReport& r) {
  JsonObjectWriter o(out);
  o.num("requested", double(r.requested)), o.num("placed", double(r.placed));
  std::string& inv = o.key("invalid");
  inv += '[';
  for (size_t i = 0; i < r.invalid.size(); ++i) {
    if (i) inv += ',';
    JsonObjectWriter w(inv);
    w.str("itemId", r.invalid[i].itemId), w.str("reason", r.invalid[i].reason);
  }
  inv += ']';
  o.num("ms", r.ms), o.num("strategy", r.strategy), o.str("method", r.method);
  o.num("baselineLengthMm", r.baselineLengthMm), o.num("baselinePlaced", double(r.baselinePlaced));
}

void appendOptimiseReportJson(std::string& out, const OptimiseReport& r) {
  JsonObjectWriter o(out);
  o.num("requested", double(r.requested));
  std::string& cs = o.key("candidates");
  cs += '[';
  for (size_t i = 0; i < r.candidates.size(); ++i) {
    if (i) cs += ',';
    JsonObjectWriter w(cs);
    const OptimiseCandidate& c = r.candidates[i];
    w.str("id", c.id), w.str("label", c.label), w.num("lengthMm", c.lengthMm), w.num("placed", double(c.placed));
    w.flag("complete", c.complete);
  }
  cs += ']';
  o.str("chosen", r.chosen), o.num("attempts", double(r.attempts)), o.flag("timedOut", r.timedOut), o.num("ms", r.ms);
  o.str("method", r.method), o.flag("comparable", r.comparable);
}

void appendProblemsJson(std::string& out, const std::vector<SheetProblem>& problems) {
  // Unlike the other writers, this one emits a bare array straight into out rather than an object.
  out += '[';
  for (size_t i = 0; i < problems.size(); ++i) {
    if (i) out += ',';
    JsonObjectWriter w(out);
    const SheetProblem& p = problems[i];
    w.str("level", p.level), w.str("code", p.code), w.str("message", p.message);
    std::string& keys = w.key("keys");
    keys += '[';
    for (size_t k = 0; k < p.keys.size(); ++k) {
      if (k) keys += ',';
      appendJsonString(keys, p.keys[k]);
    }
    keys += ']';
    // itemId is omitted when empty.
    if (!p.itemId.empty()) w.str("itemId", p.itemId);
  }
  out += ']';
}

void appendStatsJson(std::string& out, const SheetStats& s) {
  JsonObjectWriter o(out);
  o.num("requested", double(s.requested)), o.num("placed", double(s.placed));
  o.num("mediaWidthMm", s.mediaWidthMm), o.num("usableWidthMm", s.usableWidthMm), o.num("lengthMm", s.lengthMm);
  o.num("mediaAreaMm2", s.mediaAreaMm2), o.num("usableAreaMm2", s.usableAreaMm2), o.num("boxesAreaMm2", s.boxesAreaMm2);
  o.num("occupancyPct", s.occupancyPct), o.num("emptyAreaMm2", s.emptyAreaMm2), o.num("visibleAreaMm2", s.visibleAreaMm2);
  o.num("realOccupancyPct", s.realOccupancyPct), o.num("savedLengthMm", s.savedLengthMm), o.num("savedPct", s.savedPct);
  o.num("savedMediaAreaMm2", s.savedMediaAreaMm2);
  // A missing cost is written as null, so the key is always present.
  if (s.savedCost) o.num("savedCost", *s.savedCost);
  else o.null("savedCost");
  if (s.filmCost) o.num("filmCost", *s.filmCost);
  else o.null("filmCost");
}

}  // namespace kp
