/*
 * Reads the print check's request JSON into CheckParams and writes a CheckReport back as JSON
 * text. A small writer appends tokens in call order and places commas from two flags. The sequence
 * of key and value calls in checkReportJson therefore fixes the output's field order. Cell issue
 * bits are written as names, findings go through writeFinding, and the summary line comes from
 * checkSummary.
 */
#include "engine/check/check_json.h"

#include <cassert>
#include <cmath>

#include "engine/check/check_findings.h"
#include "engine/core/error.h"
#include "engine/core/json.h"

namespace kp {

namespace {

// Appends JSON in order, placing the commas; begin/end calls are paired by the caller.
class JsonWriter {
 public:
  JsonWriter& beginObject() { return open('{'); }
  JsonWriter& endObject() { return close('}'); }
  JsonWriter& beginArray() { return open('['); }
  JsonWriter& endArray() { return close(']'); }
  // The name is written as a string value, so it gets its comma like any other item. afterKey_
  // then stops the value that follows from taking one.
  JsonWriter& key(std::string_view name) {
    value(name);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
  }
  JsonWriter& value(std::string_view text) {
    separate();
    appendJsonString(out_, text);
    return *this;
  }
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(double number) {
    separate();
    appendJsonNumber(out_, number);
    return *this;
  }
  JsonWriter& value(int64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
  }
  JsonWriter& value(int32_t number) { return value(int64_t{number}); }
  JsonWriter& value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
  }
  [[nodiscard]] std::string take() { return std::move(out_); }

 private:
  // A comma goes before every item except the first in a container and a value right after its
  // key. For example, {"a":1,"b":2} arises from first_ blocking one comma and afterKey_ the
  // others.
  void separate() {
    if (!afterKey_ && !first_) out_.push_back(',');
    afterKey_ = first_ = false;
  }
  JsonWriter& open(char c) {
    separate();
    out_.push_back(c);
    first_ = true;
    return *this;
  }
  // After a close, first_ is false because the closed container is itself an item of the enclosing
  // one, so the next item gets a comma.
  JsonWriter& close(char c) {
    assert(!afterKey_);
    out_.push_back(c);
    first_ = false;
    return *this;
  }
  std::string out_;
  bool first_ = true;  // nothing written yet in the innermost container
  bool afterKey_ = false;
};

// Each cell's issues array lists names in this table's order.
constexpr struct {
  uint8_t bit;
  const char* name;
} kIssueNames[] = {{kIssueThin, "thin"}, {kIssueHalo, "halo"}, {kIssueSpecks, "specks"}, {kIssueResidue, "residue"}};

void writeFinding(JsonWriter& j, const CheckFinding& f) {
  j.beginObject();
  j.key("id").value(f.id);
  j.key("severity").value(severityId(f.severity));
  j.key("severityLabel").value(severityLabel(f.severity));
  j.key("title").value(f.title);
  j.key("detail").value(f.detail);
  // The fix object appears only when the finding has one. The cells array is always written,
  // possibly empty.
  if (f.fix) j.key("fix").beginObject().key("tool").value(f.fix->tool).key("label").value(f.fix->label).endObject();
  j.key("cells").beginArray();
  for (int32_t c : f.cells) j.value(c);
  j.endArray();
  j.endObject();
}

}  // namespace

// Every failure throws the same message. nativeW and nativeH must be numbers; widthCm and
// minDetailMm must also be present as numbers, with their ranges left to the caller. "vector" may
// be absent, meaning false, but must be a boolean when given.
CheckParams parseCheckParams(std::string_view json) {
  const std::string bad = "Parâmetros inválidos para o KolmiCheck.";
  const JsonValue v = parseJson(json, bad);
  auto number = [&](const char* name) {
    const JsonValue* field = v.find(name);
    if (!field || !field->isNumber()) throw UserError(bad);
    return field->number;
  };
  auto pixels = [&](const char* name) {
    const double n = number(name);
    // 1200.5, 0 and 2e9 are refused; the upper bound 1e9 fits in int32_t, so the cast cannot
    // overflow.
    if (n != std::floor(n) || n < 1 || n > 1e9) throw UserError(bad);
    return static_cast<int32_t>(n);
  };
  const JsonValue* vector = v.find("vector");
  if (vector && !vector->isBoolean()) throw UserError(bad);
  // Aggregate order is nativeW, nativeH, widthCm, minDetailMm, vector, matching CheckParams'
  // fields.
  return {pixels("nativeW"), pixels("nativeH"), number("widthCm"), number("minDetailMm"), vector && vector->boolean};
}

std::string checkReportJson(const CheckReport& r) {
  JsonWriter j;
  j.beginObject();
  j.key("widthCm").value(r.widthCm).key("heightCm").value(r.heightCm);
  j.key("effectiveDpi").value(r.effectiveDpi).key("maxWidthCmAt300").value(r.maxWidthCmAt300);
  j.key("vector").value(r.vector);
  j.key("transparency").beginObject();
  j.key("transparentPct").value(r.transparency.transparentPct).key("semiPct").value(r.transparency.semiPct);
  j.key("opaquePct").value(r.transparency.opaquePct).key("solidBackground").value(r.transparency.solidBackground);
  j.endObject();
  j.key("thin").beginObject();
  j.key("minDetailMm").value(r.thin.minDetailMm).key("mmPerPx").value(r.thin.mmPerPx);
  j.key("measurable").value(r.thin.measurable).key("sharePct").value(r.thin.sharePct);
  j.endObject();
  j.key("halo").beginObject().key("fringePx").value(r.halo.fringePx).key("sharePct").value(r.halo.sharePct).endObject();
  j.key("residue").beginObject().key("faintPx").value(r.residue.faintPx).key("specks").value(r.residue.specks).endObject();
  j.key("cells").beginArray();
  for (const CheckCell& c : r.cells) {
    j.beginObject().key("col").value(c.col).key("row").value(c.row).key("issues").beginArray();
    for (const auto& issue : kIssueNames)
      if (c.issues & issue.bit) j.value(issue.name);
    j.endArray().endObject();
  }
  j.endArray();
  j.key("findings").beginArray();
  for (const CheckFinding& f : r.findings) writeFinding(j, f);
  j.endArray();
  j.key("worst").value(severityId(r.worst));
  j.key("summary").value(checkSummary(r));
  j.endObject();
  return j.take();
}

}  // namespace kp
