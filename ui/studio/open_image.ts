// Opening a file as the working image: the checks on the file, then the image worker decodes it (an
// SVG through the engine's import, drawn from its sanitised document only). Failures are the
// Portuguese line shown to the user.
import type { DecodedImage } from '../workers/image_protocol'
import { EngineError } from '../engine/engine'
import { OPEN_FAILED } from '../engine/image_engine'
import { decodeImage, decodeSvgImage, reduceImage } from '../engine/image_client'
import type { RasterImage, WorkImage } from './document/artwork'
import { inDesktop } from '../platform/where'

export const WORKING_SIDE = 2048
export const MAX_FILE_BYTES = 40 * 1024 * 1024

export const TIFF_REFUSED = `TIFF ainda não abre aqui (${inDesktop ? 'o estúdio' : 'o navegador'} não lê esse formato). Salve a imagem em PNG ou JPG e envie de novo.`
export const TOO_LARGE = 'Arquivo maior que 40 MB. Reduza a imagem e tente de novo.'

export class OpenError extends Error {}

/** The refusal for a file before reading it, or null. */
export function refuseBeforeReading(file: File): string | null {
  if (/\.tiff?$/i.test(file.name) || file.type === 'image/tiff') return TIFF_REFUSED
  if (file.size > MAX_FILE_BYTES) return TOO_LARGE
  return null
}

export const isSvgFile = (file: File) => file.type === 'image/svg+xml' || /\.svg$/i.test(file.name)

function toWorkImage(d: DecodedImage, name: string, file: File | null, key: number): WorkImage {
  const levels: RasterImage[] = d.levels.map((l) => ({ width: l.w, height: l.h, data: new Uint8ClampedArray(l.data) }))
  return { canvas: levels[0], levels, native: d.native, aspect: d.native.h / d.native.w, name, file, sample: !file, key }
}

export async function decodeToWorkImage(file: File, key: number): Promise<WorkImage> {
  const refusal = refuseBeforeReading(file)
  if (refusal) throw new OpenError(refusal)
  try {
    const decoded = isSvgFile(file) ? await decodeSvgImage(file, WORKING_SIDE) : await decodeImage(file, WORKING_SIDE)
    return toWorkImage(decoded, file.name, file, key)
  } catch (e) {
    // The engine's refusals (pixel budget, unreadable header) are already the user's line; browser
    // decoding errors are technical English, so the user sees the studio's line for them.
    throw new OpenError(e instanceof EngineError ? e.message : OPEN_FAILED)
  }
}

export async function sampleWorkImage(raster: RasterImage, name: string, key: number): Promise<WorkImage> {
  return toWorkImage(await reduceImage(raster.data, raster.width, raster.height, WORKING_SIDE), name, null, key)
}
