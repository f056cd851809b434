/*
 * Turns a request into the print file. requireComplete rejects a partial or outdated layout. Ink
 * boxes, shifted to the file's origin, are cut into strips by splitSheet, and each strip's pieces
 * are converted to device pixels and checked by checkStrip, all before any art is opened or any
 * byte reaches the sink. The writing pass then streams each strip through writePng band by band.
 * Each band repaints only the pieces that cross it into one reused buffer, and the bytes go
 * straight to the sink or become ZIP members followed by a text note listing the parts.
 */
#include "engine/gangsheet/sheet_export.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/number_text.h"
#include "engine/core/error.h"
#include "engine/encode/png_writer.h"
#include "engine/gangsheet/ink_shape.h"
#include "engine/gangsheet/ink_pair.h"
#include "engine/gangsheet/sheet_strips.h"

namespace kp {
namespace {

// Caps the pixels in one band, which sets the rows per band. At 300 DPI a 570 mm wide file is 6732
// px wide, so 8,000,000 / 6732 gives 1188 rows, a band of about 32 MB in RGBA.
constexpr int64_t kBandPixels = 8'000'000;

// Millimetres given as centimetre text through formatBrNumber; used in part file names and in the
// ZIP note.
std::string cm(double mm) { return formatBrNumber(mm / 10, 0, 2); }

// One copy placed in a strip, kept for both the file check and the painting. Its pointers point
// into the request's vectors, which do not change during the export.
struct PiecePx {
  const Placement* placement = nullptr;
  const GangItem* item = nullptr;
  RectD box;        // placement box, device pixels of the strip (virtual rows from the strip's top)
  int64_t ink[4];   // ink box edges: left, top, right, bottom
};

// Collects every mismatch into one UserError. It names placements of an unknown item and each key
// seen a second time (a third sighting adds nothing). It also names every item that is invalid or
// whose placed count differs from its quantity, written as “name” placed de quantity, e.g. “Logo”
// 3 de 5.
void requireComplete(const GangExportRequest& r) {
  std::map<std::string, int64_t> counts;
  std::map<std::string, int64_t> keys;
  std::string list;
  for (const Placement& p : r.placements) {
    ++counts[p.itemId];
    // A copy of no item, or a key given twice, cannot be drawn or checked: named like the others.
    if (!findItem(r.items, p.itemId) || ++keys[p.key] == 2) list += (list.empty() ? "" : ", ") + p.key;
  }
  for (const GangItem& item : r.items) {
    // counts[item.id] inserts a zero for an item with no placements, so such an item reads as 0
    // placed.
    const int64_t placed = counts[item.id], qty = static_cast<int64_t>(item.qty);
    if (placed == qty && invalidReason(item).empty()) continue;
    if (!list.empty()) list += ", ";
    list += "“" + item.name + "” " + std::to_string(placed) + " de " + formatBrNumber(item.qty, 0, 2);
  }
  if (!list.empty()) throw UserError("distribuição incompleta ou desatualizada: " + list);
}

// File check of one strip's pieces, before anything is written.
void checkStrip(const std::vector<PiecePx>& pieces, int64_t widthPx, int64_t heightPx, const GangExportRequest& r,
                const InkShapes& shapes, double originXMm, double stripTopMm) {
  std::vector<std::string> problems;
  bool masked = false;
  // The mode is chosen for the whole request: one art with a mask anywhere makes every strip
  // compare ink cell by cell instead of by boxes.
  for (const GangArt& art : r.arts) masked = masked || art.mask.has_value();
  for (const PiecePx& p : pieces) {
    const int64_t* e = p.ink;
    // A piece fails when its ink box leaves the part's pixel rectangle, or has no width or height
    // after rounding.
    if (e[0] < 0 || e[1] < 0 || e[2] > widthPx || e[3] > heightPx || e[2] <= e[0] || e[3] <= e[1])
      problems.push_back(p.placement->key + " fora do arquivo");
  }
  if (!masked) {
    const double dpmm = r.roll.dpi / 25.4;
    // Gaps are floored to whole pixels, e.g. 3 mm at 300 DPI is 35.4, so 35 px; a separation of
    // exactly 35 px then passes.
    const int64_t gx = static_cast<int64_t>(std::floor(r.roll.gapXMm * dpmm)), gy = static_cast<int64_t>(std::floor(r.roll.gapYMm * dpmm));
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const int64_t *a = pieces[i].ink, *b = pieces[j].ink;
        // The larger of the two differences on each axis is the signed distance between the boxes,
        // negative when their spans overlap. For a spanning 0–100 and b spanning 90–200 it is
        // max(-10, -200) = -10.
        const int64_t sepX = std::max(b[0] - a[2], a[0] - b[2]), sepY = std::max(b[1] - a[3], a[1] - b[3]);
        // Both negative means the boxes share area. Otherwise they are too close only when they
        // are within the gap on both axes, because a piece far enough away on either axis is
        // clear.
        if (sepX < 0 && sepY < 0)
          problems.push_back(pieces[i].placement->key + " sobrepõe " + pieces[j].placement->key);
        else if (sepX < gx && sepY < gy)
          problems.push_back(pieces[i].placement->key + " perto demais de " + pieces[j].placement->key);
      }
  } else {
    int64_t touching = 0;
    std::vector<InkShape> inks;
    // In the mask branch the shapes are compared at their placements in millimetres from the
    // strip's top-left, with zero gaps. Only ink touching ink is counted, not spacing.
    for (const PiecePx& p : pieces) inks.push_back(shapes.shape(*p.item, p.placement->rot));
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const Placement &a = *pieces[i].placement, &b = *pieces[j].placement;
        if (inkPairTest({&inks[i], a.xMm - originXMm, a.yMm - stripTopMm}, {&inks[j], b.xMm - originXMm, b.yMm - stripTopMm}, 0, 0) ==
            PairVerdict::overlap)
          ++touching;
      }
    // The pairs are counted, not named, so one message covers any number of touching pairs.
    if (touching) problems.push_back(std::to_string(touching) + " peças com a tinta se tocando");
  }
  if (problems.empty()) return;
  if (masked && problems.size() == 1 && problems[0].find("tocando") != std::string::npos)
    throw UserError("conferência do arquivo falhou: " + problems[0]);
  std::string text;
  // At most the first three problems go into the message, joined by semicolons.
  for (size_t i = 0; i < std::min<size_t>(3, problems.size()); ++i) text += (i ? "; " : "") + problems[i];
  throw UserError("conferência do arquivo falhou: " + text);
}

}  // namespace

std::string sheetFileName(double widthMm, double heightMm, int32_t dpi, int32_t part) {
  // Any comma in the centimetre text becomes '_' and any dot is dropped before the sizes go into
  // the name. A part of 0 means a single file without the -parte suffix.
  std::string w = cm(widthMm), h = cm(heightMm);
  std::replace(w.begin(), w.end(), ',', '_');
  std::replace(h.begin(), h.end(), ',', '_');
  std::erase(w, '.'), std::erase(h, '.');
  return "gang-sheet-" + w + "x" + h + "cm-" + std::to_string(dpi) + "dpi" + (part > 0 ? "-parte" + std::to_string(part) : "") + ".png";
}

GangExportResult exportSheet(const GangExportRequest& r, const ArtOpener& open, const ByteSink& sink) {
  // Completeness comes first: with valid items and no placements the incompleteness error is
  // thrown. The empty-sheet message is reached only when there are no items to place either.
  requireComplete(r);
  if (r.placements.empty()) throw UserError("Nenhuma peça na bobina.");
  const InkShapes shapes(r.arts);
  const bool usable = r.area == ExportArea::usable;
  // With the usable area the file starts at the left and top margins and stops at the right and
  // bottom margins. With the media area it covers the full width and the whole sheet length.
  const double x0 = usable ? r.roll.marginLeftMm : 0, x1 = usable ? r.roll.mediaWidthMm - r.roll.marginRightMm : r.roll.mediaWidthMm;
  const double y0 = usable ? r.roll.marginTopMm : 0, y1 = usable ? r.sheetLengthMm - r.roll.marginBottomMm : r.sheetLengthMm;
  const double dpmm = r.roll.dpi / 25.4;
  const int64_t widthPx = std::llround((x1 - x0) * dpmm);
  std::vector<KeyedBox> inkBoxes;
  std::map<std::string, const Placement*> byKey;
  for (const Placement& p : r.placements) {
    // Ink boxes are shifted to the file's origin so that splitSheet cuts in file millimetres.
    RectMm ink = shapes.inkBox(p, findItem(r.items, p.itemId));
    ink.x -= x0, ink.y -= y0;
    inkBoxes.push_back({p.key, ink});
    byKey[p.key] = &p;
  }
  std::optional<double> split = r.splitMm;
  // A split length below 200 mm is raised to 200 mm, e.g. 150 becomes 200.
  if (split) split = std::max(200.0, *split);
  const std::vector<SheetStrip> strips = splitSheet(inkBoxes, y1 - y0, split);
  const int32_t n = static_cast<int32_t>(strips.size());
  GangExportResult result;
  result.dpi = r.roll.dpi;
  result.zip = n > 1;
  // Every strip is laid out and checked before the first byte is written.
  std::vector<std::vector<PiecePx>> stripPieces(strips.size());
  for (int32_t s = 0; s < n; ++s) {
    const SheetStrip& strip = strips[s];
    ExportPart part;
    part.widthMm = x1 - x0, part.heightMm = strip.y1 - strip.y0;
    // Every part shares the file width in pixels; only the height is rounded per part from its own
    // millimetres.
    part.widthPx = widthPx, part.heightPx = std::llround(part.heightMm * dpmm);
    part.pieces = static_cast<int64_t>(strip.keys.size());
    part.fileName = sheetFileName(part.widthMm, part.heightMm, r.roll.dpi, n > 1 ? s + 1 : 0);
    const double top = y0 + strip.y0;
    for (const std::string& key : strip.keys) {
      const Placement* p = byKey[key];
      PiecePx px{p, findItem(r.items, p->itemId), {}, {}};
      const auto edge = [&](double mm, double origin) { return static_cast<int64_t>(std::llround((mm - origin) * dpmm)); };
      // Each edge is rounded on its own from millimetres, so pieces that share an edge in
      // millimetres share it in pixels. The box size is the difference of rounded edges. Rows
      // count from the strip's top (y0 + strip.y0), so every part starts at row 0.
      const int64_t bl = edge(p->xMm, x0), bt = edge(p->yMm, top), br = edge(p->xMm + p->wMm, x0), bb = edge(p->yMm + p->hMm, top);
      px.box = {double(bl), double(bt), double(br - bl), double(bb - bt)};
      const RectMm ink = shapes.inkBox(*p, px.item);
      px.ink[0] = edge(ink.x, x0), px.ink[1] = edge(ink.y, top), px.ink[2] = edge(ink.right(), x0), px.ink[3] = edge(ink.bottom(), top);
      stripPieces[s].push_back(px);
    }
    // A failing check throws here, before any painter is opened or any byte goes to the sink.
    checkStrip(stripPieces[s], part.widthPx, part.heightPx, r, shapes, x0, top);
    result.parts.push_back(part);
  }
  // The ZIP name counts the parts, e.g. gang-sheet-3-partes.zip; a single strip keeps its PNG's
  // name.
  result.fileName = n > 1 ? "gang-sheet-" + std::to_string(n) + "-partes.zip" : result.parts[0].fileName;

  // Each art opened once for the whole export, released when it ends.
  std::map<std::string, std::shared_ptr<const ArtPainter>> painters;
  // Each distinct artId among the items is opened once, even when several items share it. An
  // unknown art or a null painter stops the export before any byte is written.
  for (const GangItem& item : r.items) {
    if (painters.count(item.artId)) continue;
    const GangArt* art = findArt(r.arts, item.artId);
    auto painter = art ? open(*art) : nullptr;
    if (!painter) throw UserError("arte de “" + item.name + "” não encontrada");
    painters[item.artId] = std::move(painter);
  }

  std::unique_ptr<ZipWriter> zip = result.zip ? std::make_unique<ZipWriter>(sink) : nullptr;
  // One buffer serves every band of every part; each call of rows resizes it and clears it to
  // zero, which is transparent RGBA.
  std::vector<uint8_t> band;
  for (int32_t s = 0; s < n; ++s) {
    const ExportPart& part = result.parts[s];
    const std::string label = n > 1 ? "parte " + std::to_string(s + 1) + " de " + std::to_string(n) : "folha";
    PngParams params;
    params.width = part.widthPx, params.height = part.heightPx, params.color = PngColor::rgba, params.dpi = r.roll.dpi;
    // Rows per band is at least 1 and at most the part's height.
    params.rowsPerBand = static_cast<int32_t>(std::max<int64_t>(1, std::min(part.heightPx, kBandPixels / std::max<int64_t>(1, part.widthPx))));
    PngBandSource source;
    source.cancelled = r.cancelled;
    // Reported fraction is (s + done/total) / n: with 3 parts, halfway through the second gives (1
    // + 0.5) / 3 = 0.5.
    source.progress = [&](int64_t done, int64_t total) {
      if (r.progress) r.progress((s + double(done) / double(total)) / n, label);
    };
    source.rows = [&](int64_t firstRow, int32_t rows) {
      // checkedMul guards width × rows × 4 against overflow before the buffer is sized.
      band.assign(static_cast<size_t>(checkedMul(checkedMul(part.widthPx, rows), 4)), 0);
      // The surface carries firstRow, so painters address rows of the whole strip image while
      // writing only into this band.
      const Surface surface{band.data(), static_cast<int32_t>(part.widthPx), rows, part.widthPx * 4, firstRow};
      for (const PiecePx& p : stripPieces[s]) {
        // Pieces whose box rows miss [firstRow, firstRow + rows) are skipped. A piece crossing a
        // band boundary is painted in each band it touches, each time into that band's rows only.
        if (p.box.y >= firstRow + rows || p.box.y + p.box.height <= firstRow) continue;
        // The art exists here, since opening its painter above required findArt to find it.
        const GangArt* art = findArt(r.arts, p.item->artId);
        painters[p.item->artId]->paint(surface, sourceRect(*p.item, *art), p.box, p.placement->rot);
      }
      return PixelRows{band, rows, part.widthPx * 4};
    };
    // Inside a ZIP each part is one member whose PNG bytes pass through zip->write; a single part
    // goes straight to the sink.
    if (zip) {
      zip->begin(part.fileName, r.date);
      writePng(params, source, [&](std::span<const uint8_t> b) { zip->write(b); });
      zip->end();
    } else {
      writePng(params, source, sink);
    }
  }
  if (zip) {
    // The note is added after every PNG member. It states the part count and resolution, then
    // lists each part with its size in cm and pixels and its piece count.
    std::string text = "Gang Sheet — KolmiPro\nBobina dividida em " + std::to_string(n) +
                       " partes (cortes só entre peças: nenhuma peça foi cortada).\nResolução: " + std::to_string(r.roll.dpi) +
                       " DPI. Área: " + (usable ? "largura útil (margens da mídia fora do arquivo)" : "largura total da mídia") + ".\n";
    for (int32_t s = 0; s < n; ++s) {
      const ExportPart& p = result.parts[s];
      text += "\n" + std::to_string(s + 1) + ". " + p.fileName + " — " + cm(p.widthMm) + " × " + cm(p.heightMm) + " cm (" +
              std::to_string(p.widthPx) + " × " + std::to_string(p.heightPx) + " px), " + std::to_string(p.pieces) + " peças";
    }
    text += "\n\nImprima na ordem. Cada parte começa onde a anterior termina.";
    zip->add("LEIA-ME.txt", {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, r.date);
    zip->finish();
  }
  // The final report is always 1, after the last byte has been handed on.
  if (r.progress) r.progress(1, n > 1 ? "parte " + std::to_string(n) + " de " + std::to_string(n) : "folha");
  return result;
}

}  // namespace kp
