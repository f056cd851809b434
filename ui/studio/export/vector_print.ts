// The print PNG of an opened SVG shown as it is (no halftone, no removal): the engine draws the
// window of its sanitised document straight at the print's pixel size, so the file is as sharp as
// the DPI asks, never the working raster enlarged. Other exports of a vector art plan from rasters
// the engine draws from the same document (see print_sources).
import { cancelSvgPrintStream, svgPrint, svgPrintStream } from '../../engine/image_client'
import { isHost } from '../../platform/host'
import { exportSize } from '../../halftone/plan_client'
import type { ArtWindow } from '../../workers/image_protocol'
import type { WorkImage } from '../document/artwork'
import type { Studio } from '../document/studio'
import { isSvgFile } from '../open_image'
import { specHeightCm, type ExportSpec, type RunResult } from './export_spec'
import { writeExport } from './export_writer'
import { pngDoneNotice, printPngName } from './formats'
import { streamedExport } from './streamed_export'

/** Whether the artwork is an opened SVG file (its document, not its working raster, is the art). */
export const isVectorArt = (image: WorkImage | null): image is WorkImage & { file: File } => !!image?.file && isSvgFile(image.file)

/** The art's window of an export: its crop frame, or the whole art. */
export const artWindow = (spec: ExportSpec): ArtWindow => spec.frame ?? { x: 0, y: 0, w: 1, h: 1 }

/** Whether the print PNG of `spec` is the vector art drawn as it is. */
export const vectorPrintable = (image: WorkImage | null, spec: ExportSpec) =>
  isVectorArt(image) && spec.cfg.processing === 'original' && !spec.cfg.removeBg && !spec.recipe

export async function exportVectorPng(s: Studio, spec: ExportSpec): Promise<RunResult> {
  const image = s.image
  if (!isVectorArt(image)) throw new Error('Envie uma imagem primeiro.')
  const w = spec.cfg.widthCm
  const h = specHeightCm(spec, image)
  const size = await exportSize(w, h, spec.cfg.dpi)
  const name = printPngName(w, h, size.dpi, false)
  if (isHost()) {
    const run = await streamedExport(
      name,
      (hostStream, progress, cancelled) => svgPrintStream(image.file, artWindow(spec), size, hostStream, progress, cancelled),
      (made) => made.bytes,
      cancelSvgPrintStream,
    )
    if (run.kind !== 'saved') return run
    return { kind: 'saved', notice: pngDoneNotice(size.widthPx, size.heightPx, size.dpi, w, h, run.made.transparent, 'desenhado a partir do SVG') }
  }
  const print = await svgPrint(image.file, artWindow(spec), size.widthPx, size.heightPx, size.dpi)
  const saved = await writeExport({ bytes: new Uint8Array(print.png), type: 'image/png', name })
  if (saved.kind !== 'saved') return { kind: 'not-saved' }
  return { kind: 'saved', notice: pngDoneNotice(size.widthPx, size.heightPx, size.dpi, w, h, print.transparent, 'desenhado a partir do SVG') }
}
