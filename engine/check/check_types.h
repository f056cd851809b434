// Records of the print check: the request's settings, the fixed thresholds and the report.
// The report is what the dialog and the command line show; field names are the interface's.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kp {

inline constexpr double kMinDetailMm = 0.3;  // default smallest printable detail, mm
inline constexpr double kDpiGood = 300;      // effective DPI at or above which resolution is fine
inline constexpr double kDpiOk = 200;        // below: the resolution finding is a warning
inline constexpr double kDpiLow = 120;       // below: critical
inline constexpr double kSpeckMm2 = 0.6;     // area under which an isolated ink component is a speck

// The analysed pixels come beside this record; the native size is the file's (or its cropped
// region's), of which the analysed raster may be a reduction.
struct CheckParams {
  int32_t nativeW = 0, nativeH = 0;  // pixels, at least 1
  double widthCm = 25;               // print width, (0, 1000]
  double minDetailMm = kMinDetailMm;  // (0, 5]
  bool vector = false;                // drawn from a vector document: sharp at any print width
  bool operator==(const CheckParams&) const = default;
};

enum class Severity : uint8_t {
  ok,        // "Ok"
  info,      // "Observação"
  warn,      // "Atenção"
  critical,  // "Crítico"
};

// Issues of one grid cell, as bits.
enum CellIssue : uint8_t { kIssueThin = 1, kIssueHalo = 2, kIssueSpecks = 4, kIssueResidue = 8 };
inline constexpr int32_t kGridSize = 4;
inline constexpr int32_t kCellCount = kGridSize * kGridSize;

struct CheckCell {
  int32_t col = 0, row = 0;
  uint8_t issues = 0;  // CellIssue bits
  bool operator==(const CheckCell&) const = default;
};

struct CheckFix {
  std::string tool;   // the tool id that fixes it: "fundo" or "halftone"
  std::string label;  // button text
  bool operator==(const CheckFix&) const = default;
};

struct CheckFinding {
  std::string id;  // "dpi", "background", "halo", "specks", "residue", "thin"
  Severity severity = Severity::ok;
  std::string title, detail;
  std::optional<CheckFix> fix;
  std::vector<int32_t> cells;  // row * 4 + col
  bool operator==(const CheckFinding&) const = default;
};

struct CheckReport {
  double widthCm = 0, heightCm = 0;  // print size
  double effectiveDpi = 0;
  double maxWidthCmAt300 = 0;
  bool vector = false;  // the resolution is the document's, not a pixel count
  struct {
    double transparentPct = 0, semiPct = 0, opaquePct = 0;  // alpha 0, 1..254, 255; percent
    bool solidBackground = false;
  } transparency;
  struct {
    double minDetailMm = 0, mmPerPx = 0;
    bool measurable = false;
    double sharePct = 0;  // thin pixels ÷ ink pixels, percent
  } thin;
  struct {
    int64_t fringePx = 0;
    double sharePct = 0;  // fringe pixels ÷ semi-transparent pixels, percent
  } halo;
  struct {
    int64_t faintPx = 0;
    int64_t specks = 0;
  } residue;
  std::array<CheckCell, kCellCount> cells{};
  std::vector<CheckFinding> findings;
  Severity worst = Severity::ok;
};

[[nodiscard]] const char* severityId(Severity s);     // "ok", "info", "warn", "critical"
[[nodiscard]] const char* severityLabel(Severity s);  // "Ok", "Observação", "Atenção", "Crítico"

}  // namespace kp
