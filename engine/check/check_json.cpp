#include "engine/check/report_json.h"

#include "engine/check/check_findings.h"
#include "engine/check/json.h"

namespace kp {

namespace {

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
  if (f.fix) j.key("fix").beginObject().key("tool").value(f.fix->tool).key("label").value(f.fix->label).endObject();
  j.key("cells").beginArray();
  for (int32_t c : f.cells) j.value(c);
  j.endArray();
  j.endObject();
}

}  // namespace

std::string checkReportJson(const CheckReport& r) {
  JsonWriter j;
  j.beginObject();
  j.key("widthCm").value(r.widthCm).key("heightCm").value(r.heightCm);
  j.key("effectiveDpi").value(r.effectiveDpi).key("maxWidthCmAt300").value(r.maxWidthCmAt300);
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
  return j.text();
}

}  // namespace kp
