/*
 * Helpers over the sheet records: item validity and copy counts, lookups by id, and the pixels and
 * effective resolution an item prints. Also the default printed size for a new art, and the
 * signature that tells whether a layout still matches its items and roll.
 */
#include "engine/gangsheet/sheet_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.h"
#include "engine/core/error.h"

namespace kp {
namespace {

double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace

double usableWidthMm(const GangRoll& roll) {
  // Margins wider than the media give 0, not a negative width.
  return std::max(0.0, roll.mediaWidthMm - roll.marginLeftMm - roll.marginRightMm);
}

std::string copyKey(const std::string& itemId, int32_t index) { return itemId + "#" + std::to_string(index); }

std::string invalidReason(const GangItem& item) {
  // Written as !(x > 0) so that NaN sizes are invalid too. A quantity must be a whole number of at
  // least 1, so 2.5 or 0 is refused.
  if (!(item.widthMm > 0) || !(item.heightMm > 0)) return "tamanho inválido";
  if (!(item.qty >= 1) || item.qty != std::floor(item.qty)) return "quantidade inválida";
  return "";
}

int64_t requestedCopies(const std::vector<GangItem>& items) {
  int64_t n = 0;
  for (const GangItem& item : items)
    if (invalidReason(item).empty()) n += static_cast<int64_t>(std::min(item.qty, 1e12));
  return n;
}

void checkCopyCount(const std::vector<GangItem>& items) {
  const int64_t n = requestedCopies(items);
  if (n > kMaxSheetCopies)
    throw UserError("Cópias demais para uma bobina: " + formatBrNumber(double(n), 0, 0) + " (limite " +
                    formatBrNumber(double(kMaxSheetCopies), 0, 0) + ").");
}

const GangArt* findArt(const std::vector<GangArt>& arts, const std::string& id) {
  for (const GangArt& art : arts)
    if (art.id == id) return &art;
  return nullptr;
}

const GangItem* findItem(const std::vector<GangItem>& items, const std::string& id) {
  for (const GangItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

PixelRect sourceRect(const GangItem& item, const GangArt& art) {
  const PixelRect whole{0, 0, std::max(1, art.pxW), std::max(1, art.pxH)};
  if (item.crop) {
    // The crop origin is kept inside the image and its size cut to what remains, at least 1 px. In
    // an art 100 px wide, a crop at x 95 of width 20 becomes width 5.
    const int32_t x = std::clamp(item.crop->x, 0, whole.w - 1), y = std::clamp(item.crop->y, 0, whole.h - 1);
    return {x, y, std::clamp(item.crop->w, 1, whole.w - x), std::clamp(item.crop->h, 1, whole.h - y)};
  }
  // Trimming an art without an alphaBox, i.e. a fully transparent one, falls back to the whole
  // image.
  if (item.trim && art.alphaBox) return *art.alphaBox;
  return whole;
}

double effectiveDpi(const GangItem& item, const GangArt& art) {
  const PixelRect r = sourceRect(item, art);
  // For example, 3000 px printed over 254 mm (10 in) is 300 DPI; the lower of the two axes is
  // returned.
  return std::min(r.w / (item.widthMm / 25.4), r.h / (item.heightMm / 25.4));
}

SizeMm defaultItemSize(const GangArt& art, const GangRoll& roll) {
  const double usable = usableWidthMm(roll);
  double w = 0, h = 0;
  if (art.kind == ArtKind::svg && art.svgWidthMm && art.svgHeightMm) {
    w = std::min(*art.svgWidthMm, usable);
    // The SVG height follows the art's pixel aspect, or equals the width when pxW is 0.
    h = art.pxW > 0 ? w * art.pxH / art.pxW : w;
  } else {
    // A missing file DPI, or one outside 150–2400, uses 300. Then 7200 px is 609.6 mm, which on a
    // 570 mm usable width becomes 570 mm, with the height scaled by 570/609.6.
    const double dpi = art.fileDpi && *art.fileDpi >= 150 && *art.fileDpi <= 2400 ? *art.fileDpi : 300;
    w = art.pxW * 25.4 / dpi, h = art.pxH * 25.4 / dpi;
    if (w > usable && w > 0) h *= usable / w, w = usable;
  }
  return {round2(w), round2(h)};
}

std::string sheetSignature(const std::vector<GangItem>& items, const GangRoll& roll) {
  std::string sig;
  for (size_t i = 0; i < items.size(); ++i) {
    const GangItem& it = items[i];
    if (i) sig += '|';
    // Sizes are rounded to 0.01 mm, so smaller differences leave the signature unchanged. Items
    // appear in their given order, so reordering them changes it.
    sig += it.id + ":" + formatPlainNumber(round2(it.widthMm)) + ":" + formatPlainNumber(round2(it.heightMm)) + ":" +
           formatPlainNumber(it.qty) + ":" + (it.allowRotate ? "1" : "0");
    if (it.crop)
      sig += ":c" + std::to_string(it.crop->x) + "," + std::to_string(it.crop->y) + "," + std::to_string(it.crop->w) + "," +
             std::to_string(it.crop->h);
  }
  sig += "/";
  for (double v : {roll.mediaWidthMm, roll.marginLeftMm, roll.marginRightMm, roll.marginTopMm, roll.marginBottomMm, roll.gapXMm,
                   roll.gapYMm})
    sig += formatPlainNumber(v) + ":";
  // A roll without a length limit writes "-" here.
  sig += roll.maxLengthMm ? formatPlainNumber(*roll.maxLengthMm) : "-";
  return sig;
}

void sortPlacements(std::vector<Placement>& placements) {
  // The sort is stable, so placements at the same y and x keep their input order.
  std::stable_sort(placements.begin(), placements.end(),
                   [](const Placement& a, const Placement& b) { return a.yMm != b.yMm ? a.yMm < b.yMm : a.xMm < b.xMm; });
}

}  // namespace kp
