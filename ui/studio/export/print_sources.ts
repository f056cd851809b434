// The pixels an export plans from: the current image of the export's region (long side at
// most 2048 px) and, for the per-pixel halftone modes, a high-resolution re-read of the original
// file made for the export, with the note the finished export reports.
import { readRegion } from '../../engine/image_client'
import { REGION_CACHE_MAX_PIXELS } from '../../engine/image_engine'
import type { PlanRaster } from '../../workers/halftone_protocol'
import type { RasterImage } from '../document/artwork'
import { croppedNativeSize, frameKey, frameToPixels, normalizeFrame } from '../document/crop_frame'
import type { Studio } from '../document/studio'
import { cutRegion, settledCurrentImage } from '../crop/current_image'
import type { ExportSpec } from './export_spec'

export const PREVIEW_ANALYSIS_SIDE = 1600
export const EXPORT_ANALYSIS_SIDE = 4096
export const REREAD_FAILED_NOTE =
  'não foi possível reabrir o arquivo em alta resolução (memória do navegador): a exportação usa a análise da prévia'

export type PrintSources = Readonly<{ source: PlanRaster; analysis: PlanRaster | null; note: string | null }>

const asPlanRaster = (r: RasterImage): PlanRaster => {
  const whole = r.data.byteOffset === 0 && r.data.byteLength === r.data.buffer.byteLength
  return { width: r.width, height: r.height, data: whole ? (r.data.buffer as ArrayBuffer) : r.data.slice().buffer }
}

export const perPixelMode = (spec: ExportSpec) => spec.cfg.processing !== 'mono' && spec.cfg.processing !== 'color'

/** Long side of the high-resolution analysis: the file's pixels of the region, the export's pixels, 4096 at most. */
export const analysisSide = (nativeLong: number, exportLong: number) => Math.min(EXPORT_ANALYSIS_SIDE, nativeLong, exportLong)

export async function printSources(s: Studio, spec: ExportSpec, exportLongSide: number): Promise<PrintSources> {
  const image = s.image
  if (!image) throw new Error('Envie uma imagem primeiro.')
  const frame = spec.frame
  const inForce = frameKey(frame) === frameKey(normalizeFrame(s.cropInForce))
  const current = inForce ? await settledCurrentImage() : null
  const raster = current?.raster ?? (frame ? cutRegion(image.canvas, frame) : image.canvas)
  const source = asPlanRaster(raster)
  if (!perPixelMode(spec) || !image.file) return { source, analysis: null, note: null }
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
