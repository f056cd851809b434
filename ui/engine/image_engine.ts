// The image worker's work, runnable in the worker or (as the fallback) in the page: the browser
// decodes the file, the engine checks its header first and reduces it to the working raster with
// its levels, and analyses rasters.
import type { DecodedImage } from '../workers/image_protocol'
import { callEngine, readResult, takeResultText, withBytes } from './engine'
import type { EngineModule } from './module'

export type ImageAnalysis = Readonly<{
  width: number
  height: number
  transparentShare: number
  flatShare: number
  palette: readonly { rgb: [number, number, number]; share: number }[]
  paletteCoverage: number
  tightShare: number
  blockSize: number
  fakeBackground: { light: number; dark: number; size: number } | null
  suggested: 'logo' | 'illustration' | 'photo'
  reason: string
}>

export const OPEN_FAILED = 'Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG.'
const HEADER_BYTES = 64 * 1024

/** Width and height from the file's header, refusing files over the engine's pixel budget. */
export async function checkImageHeader(m: EngineModule, file: Blob): Promise<{ width: number; height: number }> {
  let want = HEADER_BYTES
  for (;;) {
    const head = new Uint8Array(await file.slice(0, want).arrayBuffer())
    withBytes(m, head, (ptr, len) => callEngine(m, '_kp_image_header', ptr, len, file.size))
    const r = JSON.parse(takeResultText(m)) as { width: number; height: number } | { needBytes: number }
    if (!('needBytes' in r)) return r
    if (r.needBytes <= want || r.needBytes > file.size) throw new Error(OPEN_FAILED)
    want = r.needBytes // a JPEG whose frame header lies after large metadata
  }
}

export async function decodeFile(m: EngineModule, file: Blob, side: number): Promise<DecodedImage> {
  await checkImageHeader(m, file)
  let bitmap: ImageBitmap
  try {
    bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' })
  } catch {
    throw new Error(OPEN_FAILED)
  }
  const { width, height } = bitmap
  if (width < 1 || height < 1) throw new Error(OPEN_FAILED)
  const canvas = new OffscreenCanvas(width, height)
  const ctx = canvas.getContext('2d', { willReadFrequently: true })
  if (!ctx) throw new Error(OPEN_FAILED)
  ctx.drawImage(bitmap, 0, 0)
  bitmap.close()
  const rgba = ctx.getImageData(0, 0, width, height).data
  canvas.width = canvas.height = 1 // frees the native-size backing store before the engine copy
  return reduceRaster(m, new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength), width, height, side)
}

type LevelTable = { width: number; height: number; levels: { w: number; h: number; offset: number; size: number }[] }

/** Reduces native RGBA to the working size and its levels. The result buffer holds a uint32 JSON
 *  length, the JSON table of the levels, then each level's pixels at its offset. */
export function reduceRaster(m: EngineModule, rgba: Uint8Array, width: number, height: number, side: number): DecodedImage {
  withBytes(m, rgba, (ptr) => callEngine(m, '_kp_image_reduce', ptr, width, height, side))
  return readResult(m, (bytes) => {
    const jsonLength = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true)
    const table = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + jsonLength))) as LevelTable
    const levels = table.levels.map((l) => ({ w: l.w, h: l.h, data: bytes.slice(l.offset, l.offset + l.size).buffer }))
    return { native: { w: width, h: height }, width: table.width, height: table.height, levels }
  })
}

export function analyzeRaster(m: EngineModule, rgba: Uint8Array, width: number, height: number): ImageAnalysis {
  withBytes(m, rgba, (ptr) => callEngine(m, '_kp_image_analyze', ptr, width, height))
  return JSON.parse(takeResultText(m))
}
