// Draws an imported SVG art (the sanitised vector document, never the raw file) onto sheet bands
// with the engine's path rasteriser: every object's path, under its transform list, mapped from the
// art's pixel frame (view box scaled to `pxW` × `pxH`) onto the placement, turned, and filled with
// its colour and opacities, clipped to the placement. Curves are flattened to within 0.1 px at the
// printed size, so a piece stays sharp at any DPI.
// Fills follow each object's rule (non-zero or even-odd); strokes are drawn with round joins and caps
// whatever their declared join and cap. A fill that is a gradient of the document is coloured per
// pixel from it (linear or radial, with its spread), times the object's opacities.
#pragma once
#include "engine/gangsheet/sheet_export.h"
#include "engine/vector/vector_document.h"

namespace kp {

class SvgArtPainter final : public ArtPainter {
 public:
  SvgArtPainter(VectorDocument document, int32_t pxW, int32_t pxH);
  void paint(const Surface& band, const PixelRect& src, const RectD& dest, int32_t rot) const override;

 private:
  VectorDocument document_;
  int32_t pxW_, pxH_;
};

// Art size of a document: its view box scaled so that the longer side is 2048 pixels.
void svgArtSize(const VectorDocument& document, int32_t& pxW, int32_t& pxH);

}  // namespace kp
