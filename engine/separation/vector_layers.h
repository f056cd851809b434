// Vector layers of a separation: each channel of the preview separation traced (the program's own
// contour tracer, the outline of its >= 50 % coverage, one colour) into an SVG with the same viewBox,
// origin and physical size as every other layer, so the layers stay in register when stacked. Each
// layer is checked by the strict layer validator before it is kept; a layer that fails keeps a note
// instead of an SVG. Also their ZIP with "manifesto-vetor.json".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/encode/byte_sink.h"
#include "engine/encode/zip_writer.h"
#include "engine/separation/film_masks.h"
#include "engine/separation/separate.h"
#include "engine/separation/separation_doc.h"

namespace kp {

struct VectorLayer {
  std::string name, color;
  std::optional<std::string> svg;
  int32_t paths = 0;
  std::string note;     // why there is no SVG, or what the outline leaves out; empty otherwise
  std::string viewBox;  // "0 0 w h"
};

// `widthMm` × `heightMm`: the art's physical size, written as the SVGs' width and height.
[[nodiscard]] std::vector<VectorLayer> vectorLayers(const SeparationResult& preview, const SeparationDoc& doc,
                                                    double widthMm, double heightMm, const CancelCheck& cancel = {});

struct VectorZipResult {
  std::string zipName;
  std::string message;
};
// Fails with "Não foi possível vetorizar as camadas: nenhuma camada pôde ser vetorizada" when no
// layer has an SVG.
[[nodiscard]] VectorZipResult writeVectorLayersZip(const std::vector<VectorLayer>& layers, const std::string& artName,
                                                   double widthMm, double heightMm, const ZipDate& date,
                                                   const ByteSink& sink);

}  // namespace kp
