// The pixels an export plans from: the current image of the export's region (long side at
// most 2048 px) and, for the per-pixel halftone modes and the art as it is, a re-read of the
// original file made for the export at its own pixels up to the print's, with the note the
// finished export reports. An opened SVG is not read
// back by a decoder: the engine draws its sanitised document at the analysis size.
import { readRegion, svgWindow } from '../../engine/image_client'
import { REGION_CACHE_MAX_PIXELS } from '../../engine/image_engine'
import type { PlanRaster } from '../../workers/halftone_protocol'
import type { RasterImage } from '../document/artwork'
import { croppedNativeSize, frameKey, frameToPixels, normalizeFrame } from '../document/crop_frame'
import type { Studio } from '../document/studio'
import { cutRegion, settledCurrentImage } from '../crop/current_image'
import type { ExportSpec } from './export_spec'
import { artWindow, isVectorArt } from './vector_print'

export const PREVIEW_ANALYSIS_SIDE = 1600
/** The analysis drawn from a vector document has the export's pixels, at most this many. */
export const VECTOR_ANALYSIS_PIXELS = 16_777_216
export const REREAD_FAILED_NOTE =
  'não foi possível reabrir o arquivo em alta resolução (memória do navegador): a exportação usa a análise da prévia'

export type PrintSources = Readonly<{ source: PlanRaster; analysis: PlanRaster | null; note: string | null }>

const asPlanRaster = (r: RasterImage): PlanRaster => {
  const whole = r.data.byteOffset === 0 && r.data.byteLength === r.data.buffer.byteLength
  return { width: r.width, height: r.height, data: whole ? (r.data.buffer as ArrayBuffer) : r.data.slice().buffer }
}

export const perPixelMode = (spec: ExportSpec) => spec.cfg.processing !== 'mono' && spec.cfg.processing !== 'color'

/** Long side of the high-resolution analysis: the file's pixels of the region, at most the export's
 *  (never more pixels than the print has, whatever the file's size). */
export const analysisSide = (nativeLong: number, exportLong: number) => Math.min(nativeLong, exportLong)

export async function printSources(s: Studio, spec: ExportSpec, exportLongSide: number): Promise<PrintSources> {
  const image = s.image
  if (!image) throw new Error('Envie uma imagem primeiro.')
  const frame = spec.frame
  const inForce = frameKey(frame) === frameKey(normalizeFrame(s.cropInForce))
  const current = inForce ? await settledCurrentImage() : null
  const raster = current?.raster ?? (frame ? cutRegion(image.canvas, frame) : image.canvas)
  const source = asPlanRaster(raster)
  if (!perPixelMode(spec) || !image.file) return { source, analysis: null, note: null }
  if (isVectorArt(image)) return vectorSources(image.file, spec, source, exportLongSide)
  const native = croppedNativeSize(frame, image.native)
  const side = analysisSide(Math.max(native.w, native.h), exportLongSide)
  if (side <= PREVIEW_ANALYSIS_SIDE) return { source, analysis: null, note: null }
  const rect = frame ? frameToPixels(frame, image.native.w, image.native.h) : { left: 0, top: 0, width: image.native.w, height: image.native.h }
  const cacheKey = image.native.w * image.native.h <= REGION_CACHE_MAX_PIXELS ? String(image.key) : null
  try {
    const r = await readRegion(image.file, rect, side, cacheKey)
    const analysis = { width: r.width, height: r.height, data: r.data }
    return { source, analysis, note: `feito a partir do arquivo original (${r.width} × ${r.height} px${frame ? ', só a região recortada' : ''})` }
  } catch (e) {
    console.warn('exportação: o arquivo não foi relido em alta resolução', e)
    return { source, analysis: null, note: REREAD_FAILED_NOTE }
  }
}

/** The analysis of a vector art: its window drawn by the engine at the export's size (bounded). */
async function vectorSources(file: File, spec: ExportSpec, source: PlanRaster, exportLong: number): Promise<PrintSources> {
  const long = Math.max(source.width, source.height)
  const fit = Math.min(exportLong / long, Math.sqrt(VECTOR_ANALYSIS_PIXELS / (source.width * source.height)))
  if (fit * long <= PREVIEW_ANALYSIS_SIDE) return { source, analysis: null, note: null }
  const width = Math.max(1, Math.round(source.width * fit))
  const height = Math.max(1, Math.round(source.height * fit))
  try {
    const r = await svgWindow(file, artWindow(spec), width, height)
    return { source, analysis: r, note: `desenhado a partir do SVG (${r.width} × ${r.height} px)` }
  } catch (e) {
    console.warn('exportação: o SVG não foi desenhado no tamanho da análise', e)
    return { source, analysis: null, note: REREAD_FAILED_NOTE }
  }
}
