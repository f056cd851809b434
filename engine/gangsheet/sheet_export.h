// The print file of a gang sheet: the pieces drawn at their final positions and rotations in
// horizontal bands of at most 8,000,000 pixels, streamed through the PNG writer with the roll's DPI
// (one PNG), or cut between pieces into parts packed in a ZIP with "LEIA-ME.txt". Geometry is checked
// before a byte is written; the PNG writer proves each part's header. Memory is one band plus what
// the art painters hold, whatever the sheet's length.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/draw/draw_image.h"
#include "engine/draw/surface.h"
#include "engine/encode/byte_sink.h"
#include "engine/encode/zip_writer.h"
#include "engine/gangsheet/sheet_model.h"

namespace kp {

// Draws one art. `dest` is the placement's rectangle in device pixels of the virtual sheet image
// (the band is a window of its rows); the item's source rectangle `src` is mapped onto it, turned
// clockwise by `rot` degrees, and nothing is drawn outside `dest`.
class ArtPainter {
 public:
  virtual ~ArtPainter() = default;
  virtual void paint(const Surface& band, const PixelRect& src, const RectD& dest, int32_t rot) const = 0;
};
// Opens an art for the export; null when its file is missing.
using ArtOpener = std::function<std::shared_ptr<const ArtPainter>(const GangArt&)>;

enum class ExportArea : uint8_t { usable, media };

struct GangExportRequest {
  std::vector<Placement> placements;
  std::vector<GangItem> items;
  std::vector<GangArt> arts;
  GangRoll roll;
  double sheetLengthMm = 0;
  ExportArea area = ExportArea::usable;
  std::optional<double> splitMm;  // below 200 mm counts as 200 mm
  ZipDate date;                   // of the ZIP members
  std::function<bool()> cancelled;
  std::function<void(double fraction, const std::string& label)> progress;
};

struct ExportPart {
  std::string fileName;
  int64_t widthPx = 0, heightPx = 0;
  double widthMm = 0, heightMm = 0;
  int64_t pieces = 0;
  bool operator==(const ExportPart&) const = default;
};

struct GangExportResult {
  std::string fileName;  // the PNG's name, or "gang-sheet-{n}-partes.zip"
  bool zip = false;
  std::vector<ExportPart> parts;
  int32_t dpi = 0;
};

// The bytes of the file (PNG or ZIP) go to `sink` as they are made; on failure (UserError) they are
// not a file and the caller drops them.
GangExportResult exportSheet(const GangExportRequest& request, const ArtOpener& open, const ByteSink& sink);

// "gang-sheet-{w}x{h}cm-{dpi}dpi.png", with "-parte{i}" before ".png" when `part` > 0.
[[nodiscard]] std::string sheetFileName(double widthMm, double heightMm, int32_t dpi, int32_t part);

}  // namespace kp
