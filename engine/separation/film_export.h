// Exporting the films of one separation from the full-resolution image: the white base first
// (when enabled), then every channel in print order, or just one of them; each film streamed into
// the output the caller opens for it (a ZIP member, a file). Also the ZIP package with the films,
// the composite preview, "manifesto.json" and "notas-de-producao.txt".
// Measured here (bench/separation_bench, 2 shared cores): a 30 × 40 cm job at 600 DPI (films of
// 7795 × 10157 px), 6 screened simulated-process channels from a 3000 × 4000 photo: about 13 s of
// processor time natively, 1.55× that in wasm, peak memory 254 MiB with 2 or 6 channels alike.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/raster.h"
#include "engine/encode/byte_sink.h"
#include "engine/encode/png_writer.h"
#include "engine/encode/zip_writer.h"
#include "engine/separation/film_inspection.h"
#include "engine/separation/film_masks.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct FilmJob {
  SeparationDoc doc;
  FilmSettings settings;
  PngColor color = PngColor::gray;  // gray or bilevel
  std::string artName;
  int32_t onlyChannel = -1;  // >= 0: that channel alone
  bool onlyBase = false;     // the white base alone
};

struct FilmRecord {
  std::string file;     // "00-base-branca.png", "01-vermelho.png"…
  std::string channel;  // "Base branca" or the channel's name
  int32_t order = 0;    // 0 for the base, position from 1 otherwise
  std::string halftone;
};

struct FilmExportResult {
  FilmGeometry geometry;
  std::vector<FilmRecord> films;
  std::vector<std::string> notices;  // edits not found on the film grid, an empty base
};

struct FilmOutput {
  std::function<ByteSink(const FilmRecord&)> open;  // where this film's bytes go
  std::function<void(const FilmRecord&)> close;     // optional, after its last byte
};
// Progress: the label of the step ("preparando a imagem original", "base branca", a channel name)
// and the fraction of the whole export done.
using ExportProgress = std::function<void(const std::string& label, double fraction)>;

// `image` is the artwork at full resolution (straight alpha); `preview` the separation of its
// working raster (for the edits' regions). Throws UserError for a blocking size.
[[nodiscard]] FilmExportResult exportFilms(RasterView image, const FilmJob& job, const SeparationResult& preview,
                                           const FilmOutput& output, const CancelCheck& cancel = {},
                                           const ExportProgress& progress = {});

inline constexpr int32_t kWorkingLongSide = 1200;

struct PackageOptions {
  Rgb8 fabric{255, 255, 255};  // the preview fabric
  std::string createdAt;       // ISO 8601, written in the manifest
  ZipDate date;
};

struct PackageResult {
  FilmExportResult films;
  std::vector<InspectionFinding> findings;
  std::string zipName;
  std::string message;  // "ZIP baixado: …"
};

// The working raster of an image (long side at most 1200 px) and millimetres per pixel of it.
[[nodiscard]] Raster workingRaster(RasterView image);

// Separates the working raster, inspects, and writes the whole package to `sink`. Refuses with
// "Há erro bloqueante na inspeção (aba Fotolito)." when the inspection has an error.
[[nodiscard]] PackageResult writeSeparationZip(RasterView image, const FilmJob& job, const PackageOptions& options,
                                               const ByteSink& sink, const CancelCheck& cancel = {},
                                               const ExportProgress& progress = {});

// The download of one film: its name, slug(art) + "-" + file, and the line shown after it.
struct SingleFilmDownload {
  std::string fileName;
  std::string message;
};
[[nodiscard]] SingleFilmDownload singleFilmDownload(const FilmJob& job, const FilmExportResult& result);

[[nodiscard]] std::string manifestJson(const FilmJob& job, const FilmExportResult& films, const std::string& createdAt);
[[nodiscard]] std::string productionNotes(const FilmJob& job, const std::vector<InspectionFinding>& findings);

}  // namespace kp
