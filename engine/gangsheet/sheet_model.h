// The records of a DTF gang sheet: the roll, the imported arts (what the layout needs of them, never
// their pixels), the items (an art at a printed size and a number of copies) and the placements of
// the copies. Lengths are millimetres, x across the roll from its left edge, y along it from its
// start, growing downwards. Pixel rectangles are in the art's own pixels.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kp {

struct GangRoll {
  std::string preset = "58";
  double mediaWidthMm = 580;
  double marginLeftMm = 5, marginRightMm = 5;
  double marginTopMm = 10, marginBottomMm = 10;  // "Início" and "Fim"
  double gapXMm = 3, gapYMm = 3;
  int32_t dpi = 300;
  std::optional<double> maxLengthMm;    // none: no limit
  std::optional<double> pricePerMeter;  // R$ per metre of film
  bool operator==(const GangRoll&) const = default;
};

struct PixelRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Occupancy of the visible pixels on a coarse grid (long side at most 512 cells), row-major, 1 = marked.
struct ArtMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> cells;
  bool operator==(const ArtMask&) const = default;
};

enum class ArtKind : uint8_t { raster, svg };

struct GangArt {
  std::string id, name, origin;
  ArtKind kind = ArtKind::raster;
  int32_t pxW = 0, pxH = 0;
  bool hasAlpha = false, solidBg = false;
  std::optional<PixelRect> alphaBox;  // none: fully transparent
  double coverage = 0;                // share of the alphaBox pixels with alpha >= 1
  std::optional<ArtMask> mask;
  std::optional<int32_t> fileDpi;
  std::optional<double> svgWidthMm, svgHeightMm;  // both set, or neither
  bool operator==(const GangArt&) const = default;
};

struct GangItem {
  std::string id, artId, name;
  double widthMm = 0, heightMm = 0;
  bool lockAspect = true;
  double qty = 1;  // valid when an integer >= 1 (kept as read so a bad value can be reported)
  bool allowRotate = true;
  bool trim = false;
  std::optional<PixelRect> crop;
  bool operator==(const GangItem&) const = default;
};

struct Placement {
  std::string key;  // "{itemId}#{index}"
  std::string itemId;
  int32_t index = 0;
  double xMm = 0, yMm = 0, wMm = 0, hMm = 0;  // the box as placed (exchanged for 90 and 270)
  int32_t rot = 0;                            // 0, 90, 180 or 270
  bool manual = false;
  [[nodiscard]] bool rotated() const { return rot == 90 || rot == 270; }
  bool operator==(const Placement&) const = default;
};

struct UnplacedCopy {
  std::string itemId;
  int32_t index = 0;
  std::string reason;
  bool operator==(const UnplacedCopy&) const = default;
};

struct GangLayout {
  std::vector<Placement> placements;  // sorted by yMm, then xMm
  std::vector<UnplacedCopy> unplaced;
  std::string sig;
  bool operator==(const GangLayout&) const = default;
};

inline constexpr const char* kReasonWidth = "maior que a largura útil (mesmo girada)";
inline constexpr const char* kReasonLength = "não coube no comprimento máximo";

// Copies of one sheet taken at most: beyond it a layout would run for minutes.
inline constexpr int64_t kMaxSheetCopies = 5000;

[[nodiscard]] double usableWidthMm(const GangRoll& roll);
[[nodiscard]] std::string copyKey(const std::string& itemId, int32_t index);

// "tamanho inválido", "quantidade inválida", or "" for a valid item.
[[nodiscard]] std::string invalidReason(const GangItem& item);
[[nodiscard]] int64_t requestedCopies(const std::vector<GangItem>& items);  // of valid items
// Throws UserError when the valid items ask for more than kMaxSheetCopies copies.
void checkCopyCount(const std::vector<GangItem>& items);

[[nodiscard]] const GangArt* findArt(const std::vector<GangArt>& arts, const std::string& id);
[[nodiscard]] const GangItem* findItem(const std::vector<GangItem>& items, const std::string& id);

// The pixels of the art the item prints: its crop (rounded and clamped, at least 1 × 1), else the
// alphaBox when trimming, else the whole image.
[[nodiscard]] PixelRect sourceRect(const GangItem& item, const GangArt& art);
// min(source px / printed inches) over both axes.
[[nodiscard]] double effectiveDpi(const GangItem& item, const GangArt& art);

// Printed size of a new item: an SVG's own size when it has one, else the file's DPI (150–2400) or
// 300 DPI, reduced to the usable width; rounded to 0.01 mm.
struct SizeMm {
  double widthMm = 0, heightMm = 0;
  bool operator==(const SizeMm&) const = default;
};
[[nodiscard]] SizeMm defaultItemSize(const GangArt& art, const GangRoll& roll);

// The signature of items and roll: a layout made for another signature is outdated.
[[nodiscard]] std::string sheetSignature(const std::vector<GangItem>& items, const GangRoll& roll);

void sortPlacements(std::vector<Placement>& placements);  // by y, then x

}  // namespace kp
