// The background-free PNG: the export's removal recipe (the applied one, or the tool's unapplied one)
// rendered in the "recorte" worker over the original file re-read at its own resolution (only the
// committed crop region when one is committed), written without a resolution chunk. The side is
// capped by the machine's memory profile.
import { machineProfile, readMemory } from '../../../cutout/engine_choice'
import { prepareRecipe } from '../../../cutout/cutout_engine'
import { cutoutPngOf } from '../../../cutout/recorte_client'
import { readRegion } from '../../../engine/image_client'
import { REGION_CACHE_MAX_PIXELS } from '../../../engine/image_engine'
import type { WorkImage } from '../../document/artwork'
import { frameToPixels, type CropFrame } from '../../document/crop_frame'
import type { Studio } from '../../document/studio'
import { cutRegion } from '../../crop/current_image'
import type { ExportSpec, RunResult } from '../../export/export_spec'
import { writeExport } from '../../export/export_writer'
import { NO_IMAGE_REASON } from '../../export/formats'
import { cutoutDoneNotice, cutoutFailed, cutoutFileName, cutoutNativeSize, NO_RECIPE_TEXT, REREAD_FAILED } from './cutout_format'

/** The picture to render: the region re-read from the file at `side` on its longer side, or the
 *  working raster's region (samples, or when the re-read fails, with its note). */
async function sourceOf(image: WorkImage, frame: CropFrame | null, side: number) {
  const fallback = frame ? cutRegion(image.canvas, frame) : image.canvas
  if (!image.file || side <= Math.max(fallback.width, fallback.height)) return { picture: fallback, note: '' }
  const rect = frame ? frameToPixels(frame, image.native.w, image.native.h) : { left: 0, top: 0, width: image.native.w, height: image.native.h }
  const cacheKey = image.native.w * image.native.h <= REGION_CACHE_MAX_PIXELS ? String(image.key) : null
  try {
    const r = await readRegion(image.file, rect, side, cacheKey)
    return { picture: { width: r.width, height: r.height, data: new Uint8Array(r.data) }, note: '' }
  } catch (e) {
    console.warn('PNG sem fundo: o arquivo não foi relido', e)
    return { picture: fallback, note: REREAD_FAILED }
  }
}

export async function exportCutoutPng(s: Studio, spec: ExportSpec): Promise<RunResult> {
  const image = s.image
  if (!image) return { kind: 'failed', message: NO_IMAGE_REASON }
  if (!spec.recipe) return { kind: 'failed', message: NO_RECIPE_TEXT }
  try {
    const frame = spec.frame
    const native = cutoutNativeSize(image, frame)
    const longNative = Math.max(native.w, native.h)
    const side = Math.min(machineProfile(await readMemory()).exportSide, longNative)
    const { picture, note } = await sourceOf(image, frame, side)
    const limited = longNative > side ? ` — a imagem tem ${native.w} × ${native.h} px${frame ? ' no recorte' : ''}; reduzida ao limite de segurança de ${side} px no maior lado` : ''
    const png = await cutoutPngOf(picture, frame, prepareRecipe(spec.recipe))
    const saved = await writeExport({ bytes: png, type: 'image/png', name: cutoutFileName(image.name) })
    if (saved.kind !== 'saved') return { kind: 'not-saved' }
    return { kind: 'saved', notice: cutoutDoneNotice(picture.width, picture.height, !!frame, note + limited) }
  } catch (e) {
    return { kind: 'failed', message: cutoutFailed(e instanceof Error ? e.message : String(e)) }
  }
}

