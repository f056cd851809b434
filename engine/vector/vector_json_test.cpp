/*
 * Checks the vector engine's JSON edge. An imported SVG's document goes to JSON text and back
 * unchanged, and skipped elements are counted by their reason. Each path-editor operation answers
 * with the expected JSON object, and asking for a node that does not exist fails with the
 * Portuguese message.
 */
#include "engine/vector/vector_json.h"

#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/vector/svg_import.h"

namespace kp {
namespace {

TEST(VectorJson, DocumentRoundTripsThroughJson) {
  // The title holds double quotes, so the round trip also exercises string escaping; the text
  // element is what the skipped-count check below expects to find.
  const SvgImportResult r = importSvg(
      "<svg viewBox=\"0 0 10 10\"><title>T \"x\"</title><text>a</text><path id=\"n\" d=\"M0 0L1 1\" fill=\"red\" "
      "fill-opacity=\".5\" stroke=\"#00f\" stroke-linejoin=\"round\" style=\"display:none\" transform=\"scale(2)\"/>"
      "<rect width=\"2\" height=\"2\"/></svg>");
  const std::string json = importResultJson(r);
  EXPECT_NE(json.find("\"skipped\":{\"texto (converta em curvas antes de exportar)\":1}"), std::string::npos) << json;
  std::string doc;
  appendDocumentJson(doc, r.document);
  EXPECT_EQ(documentFromJson(doc), r.document);
  // An object with only a width is not a document, so parsing must throw UserError rather than
  // return a partial one.
  EXPECT_THROW((void)documentFromJson("{\"width\":1}"), UserError);
}

TEST(VectorJson, PathRequests) {
  EXPECT_EQ(pathRequestJson(R"({"op":"moveNode","d":"M0 0L10 0L10 10Z","subpath":0,"node":1,"to":[12,1]})"),
            R"({"d":"M0 0L12 1L10 10Z"})");
  EXPECT_EQ(pathRequestJson(R"({"op":"deleteNode","d":"M0 0L10 0L10 10L0 10Z","subpath":0,"node":2})"),
            R"({"d":"M0 0L10 0L0 10Z","selection":{"subpath":0,"node":1}})");
  const std::string parsed = pathRequestJson(R"({"op":"parse","d":"M0 0Q5 10 10 0"})");
  // The quadratic comes back as a cubic. Its first control point is 0 + 2/3·(5 − 0) = 3.333,
  // 2/3·10 = 6.667, the same values the rewritten "d" checked next carries.
  EXPECT_EQ(parsed.rfind(R"({"path":{"subpaths":[{"start":[0,0],"closed":false,"segments":[{"c1":[3.33)", 0), 0u) << parsed;
  EXPECT_NE(parsed.find(R"("arcsConverted":0},"d":"M0 0C3.333 6.667 6.667 6.667 10 0"})"), std::string::npos) << parsed;
  EXPECT_EQ(pathRequestJson(R"({"op":"nodeKind","d":"M0 0L10 0L10 10Z","subpath":0,"node":0})"),
            R"({"kind":"corner","position":[0,0]})");
  EXPECT_EQ(pathRequestJson(R"({"op":"split","d":"M0 0L10 0","subpath":0,"segment":0,"t":0.25})"),
            R"({"d":"M0 0L2.5 0L10 0"})");
  EXPECT_EQ(pathRequestJson(R"({"op":"sample","d":"M0 0 Q1 1 2 2","max":5})"), R"({"points":[[0,0],[2,2]],"total":2})");
  // Projecting (4,3) onto the segment from (0,0) to (10,0) gives t = 4/10 = 0.4, foot (4,0) and
  // distance 3.
  EXPECT_EQ(pathRequestJson(R"({"op":"nearest","d":"M0 0L10 0","point":[4,3]})"),
            R"({"subpath":0,"segment":0,"t":0.4,"point":[4,0],"distance":3})");
  try {
    (void)pathRequestJson(R"({"op":"deleteNode","d":"M0 0L10 0L10 10Z","subpath":0,"node":7})");
    ADD_FAILURE();
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Nó inexistente.");
  }
}

}  // namespace
}  // namespace kp
