// The image worker's work, runnable in the worker or (as the fallback) in the page: the browser
// decodes the file, the engine checks its header first and reduces it to the working raster with
// its levels, and analyses rasters.
import type { ArtWindow, DecodedImage, ImageAnalysis, ImageHeader, RegionImage, RegionRect, SvgPrint } from '../workers/image_protocol'
import { callEngine, readResult, takeResultBytes, takeResultText, withBytes } from './engine'
import type { EngineModule } from './module'
import { pipePrintStream, type PrintProgress, type StreamedPrint } from './print_stream'

export const OPEN_FAILED = 'Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG.'
const HEADER_BYTES = 64 * 1024

// WebKit (the desktop window's web view) resizes in createImageBitmap at 'high' quality several
// times slower than at 'medium' (a 2560 × 1600 JPEG to 2048 px: 340–450 ms against 70–200 ms on the
// reference machine), so there every format asks the decoder only for whole halvings at 'medium'
// and the engine makes the final area-averaged draw. Chromium resizes fast and well: a JPEG goes
// straight to the working size there.
const SLOW_DECODER_RESIZE = /AppleWebKit/.test(globalThis.navigator?.userAgent ?? '') && !/Chrome\//.test(globalThis.navigator?.userAgent ?? '')

/** What the browser's decoder is asked for: the sizes it resizes to in turn (none: the native size)
 *  and its resize quality. */
export type DecoderAsk = Readonly<{ steps: readonly Readonly<{ w: number; h: number }>[]; quality: ResizeQuality }>

/** The decode asked of the browser for a file of `native` size reduced to `side`. A JPEG (no
 *  transparency) is decoded to the working size: in one step where the decoder resizes well; in
 *  WebKit by its whole halvings at 'medium' and then one more 'medium' step to the working size,
 *  so a large photo is never read back through a canvas at the halvings' size (twice the pixels of
 *  the working raster, then copied into the engine). On a detailed photo that is as close to an
 *  area average as the engine's draw from the halvings (6000 × 4000 to 2048: mean error 4,6 against
 *  4,5 levels; 2560 × 1600: 5,2 against 6,1), where one 'medium' step from the full size aliases
 *  (8,6). Other formats get only the halvings: the engine's premultiplied area average makes the
 *  final draw, keeping the colours of faint edge pixels (the decoder's filter leaves pixels of alpha
 *  1–5 with arbitrary colours there). */
export function decoderAsk(format: ImageHeader['format'], native: { w: number; h: number }, side: number, slowResize = SLOW_DECODER_RESIZE): DecoderAsk {
  const quality: ResizeQuality = slowResize ? 'medium' : 'high'
  const halved = halvedSize(native.w, native.h, side)
  const working = workingSize(native.w, native.h, side)
  const sizes = format !== 'jpeg' ? [halved] : slowResize ? [halved, working] : [working]
  const steps = sizes.filter((z, i) => (i === 0 ? z.w !== native.w || z.h !== native.h : z.w !== sizes[i - 1].w || z.h !== sizes[i - 1].h))
  return { steps, quality }
}

/** Width and height from the file's header, refusing files over the engine's pixel budget. */
export async function checkImageHeader(m: EngineModule, file: Blob): Promise<ImageHeader> {
  let want = HEADER_BYTES
  for (;;) {
    const head = new Uint8Array(await file.slice(0, want).arrayBuffer())
    withBytes(m, head, (ptr, len) => callEngine(m, '_kp_image_header', ptr, len, file.size))
    const r = JSON.parse(takeResultText(m)) as ImageHeader | { needBytes: number }
    if (!('needBytes' in r)) return r
    if (r.needBytes <= want || r.needBytes > file.size) throw new Error(OPEN_FAILED)
    want = r.needBytes // a JPEG whose frame header lies after large metadata
  }
}

/** The working size: the longer side at most `side`, never enlarged (the engine's rounding). */
export function workingSize(width: number, height: number, side: number): { w: number; h: number } {
  const s = Math.min(1, side / Math.max(width, height))
  return { w: Math.max(1, Math.round(width * s)), h: Math.max(1, Math.round(height * s)) }
}

/** The size after the whole halvings of the reduction (before its final scaled draw). */
export function halvedSize(width: number, height: number, side: number): { w: number; h: number } {
  const t = workingSize(width, height, side)
  let w = width
  let h = height
  while (Math.floor(w / 2) >= t.w && Math.floor(h / 2) >= t.h) {
    w = Math.floor(w / 2)
    h = Math.floor(h / 2)
  }
  return { w, h }
}

export async function decodeFile(m: EngineModule, file: Blob, side: number): Promise<DecodedImage> {
  const header = await checkImageHeader(m, file)
  const swapped = (header.orientation ?? 1) >= 5 // EXIF 5..8 swap width and height on display
  const native = swapped ? { w: header.height, h: header.width } : { w: header.width, h: header.height }
  // The decoder converts an embedded colour profile (Adobe RGB, Display P3, CMYK) to sRGB, its
  // default, so the engine always works on sRGB as the command line does with Little CMS. It also
  // scales down, so a large photo never exists at full size in the page or in module memory.
  const ask = decoderAsk(header.format, native, side)
  const resize = (z: { w: number; h: number }): ImageBitmapOptions => ({ resizeWidth: z.w, resizeHeight: z.h, resizeQuality: ask.quality })
  // The decode starts while the file is read for the whole-file check: two reads of the file that a
  // web view serves from another process, and a decode, overlap instead of following each other.
  const decoding = createImageBitmap(file, ask.steps.length ? resize(ask.steps[0]) : { premultiplyAlpha: 'none' })
  decoding.catch(() => {}) // a refusal below answers first; the decode's own failure is read after it
  try {
    const bytes = new Uint8Array(await file.arrayBuffer())
    // The engine's whole-file rule, as the command line applies it: a cut or lying file is refused.
    withBytes(m, bytes, (ptr, len) => callEngine(m, '_kp_image_whole', ptr, len))
  } catch (e) {
    void decoding.then((b) => b.close(), () => {})
    throw e
  }
  let bitmap: ImageBitmap
  try {
    bitmap = await decoding
    for (const step of ask.steps.slice(1)) {
      const next = await createImageBitmap(bitmap, resize(step)).finally(() => bitmap.close())
      bitmap = next
    }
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
  canvas.width = canvas.height = 1 // frees the backing store before the engine copy
  const reduced = reduceRaster(m, new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength), width, height, side)
  const asked = ask.steps.at(-1) ?? native
  return { ...reduced, native: width === asked.w && height === asked.h ? native : { w: width, h: height } }
}

/** A file being cropped is read again for every adjustment of its crop: its decoded pixels stay
 *  resident (one file at a time, released after a minute without use) when the caller gives a
 *  `cacheKey`, which it does only for files up to REGION_CACHE_MAX_PIXELS (160 MB of pixels). */
export const REGION_CACHE_MAX_PIXELS = 40_000_000
const REGION_CACHE_IDLE_MS = 60_000
let resident: { key: string; bitmap: Promise<ImageBitmap>; idle?: ReturnType<typeof setTimeout> } | null = null

function releaseResident(): void {
  const r = resident
  resident = null
  if (!r) return
  clearTimeout(r.idle)
  r.bitmap.then((b) => b.close(), () => {}) // a reader still cutting from it fails and is stale anyway
}

function residentBitmap(file: Blob, key: string): Promise<ImageBitmap> {
  if (resident?.key !== key) {
    releaseResident()
    resident = { key, bitmap: createImageBitmap(file) }
  }
  clearTimeout(resident.idle)
  resident.idle = setTimeout(releaseResident, REGION_CACHE_IDLE_MS)
  return resident.bitmap
}

/** The pixels of `rect` (native pixels of the file as displayed, EXIF orientation applied) scaled
 *  so the longer side is at most `side`, never enlarging. Without a resident copy only this region
 *  is asked of the decoder. */
export async function decodeRegion(file: Blob, rect: RegionRect, side: number, cacheKey: string | null = null): Promise<RegionImage> {
  const s = Math.min(1, side / Math.max(rect.width, rect.height))
  const width = Math.max(1, Math.round(rect.width * s))
  const height = Math.max(1, Math.round(rect.height * s))
  let bitmap: ImageBitmap
  try {
    bitmap = await createImageBitmap(
      cacheKey === null ? file : await residentBitmap(file, cacheKey),
      rect.left,
      rect.top,
      rect.width,
      rect.height,
      s === 1 ? { premultiplyAlpha: 'none' } : { resizeWidth: width, resizeHeight: height, resizeQuality: 'high' },
    )
  } catch {
    throw new Error(OPEN_FAILED)
  }
  const canvas = new OffscreenCanvas(width, height)
  const ctx = canvas.getContext('2d', { willReadFrequently: true })
  if (!ctx) throw new Error(OPEN_FAILED)
  ctx.drawImage(bitmap, 0, 0, width, height)
  bitmap.close()
  const data = ctx.getImageData(0, 0, width, height).data
  return { width, height, data: data.buffer as ArrayBuffer }
}

type LevelTable = {
  native?: { w: number; h: number }
  width: number
  height: number
  levels: { w: number; h: number; offset: number; size: number }[]
}

/** The levels in the result buffer: a uint32 JSON length, the JSON table of the levels, then each
 *  level's pixels at its offset. `native` unless the table gives its own. */
function readLevels(m: EngineModule, native: { w: number; h: number } | null): DecodedImage {
  return readResult(m, (bytes) => {
    const jsonLength = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true)
    const table = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + jsonLength))) as LevelTable
    const levels = table.levels.map((l) => ({ w: l.w, h: l.h, data: bytes.slice(l.offset, l.offset + l.size).buffer }))
    return { native: table.native ?? native ?? { w: table.width, h: table.height }, width: table.width, height: table.height, levels }
  })
}

/** Reduces native RGBA to the working size and its levels. */
export function reduceRaster(m: EngineModule, rgba: Uint8Array, width: number, height: number, side: number): DecodedImage {
  withBytes(m, rgba, (ptr) => callEngine(m, '_kp_image_reduce', ptr, width, height, side))
  return readLevels(m, { w: width, h: height })
}

/** An SVG file opened as an artwork through the engine's import, with its limits: only the sanitised
 *  document is drawn, by the engine, at its native size (a viewBox-only file: the view box) reduced
 *  to `side`. The raw file never reaches a browser decoder. */
export async function decodeSvgFile(m: EngineModule, file: Blob, side: number): Promise<DecodedImage> {
  const bytes = new Uint8Array(await file.arrayBuffer())
  withBytes(m, bytes, (ptr, len) => callEngine(m, '_kp_image_svg', ptr, len, side))
  return readLevels(m, null)
}

/** The print file of an opened SVG: the window of its sanitised document drawn by the engine at
 *  widthPx × heightPx (the print's own resolution, never an enlarged raster), band by band into a
 *  PNG recording `dpi`. */
/** The same print streamed piece by piece into the host's save stream `hostStream`. */
export async function svgPrintStreamFile(
  m: EngineModule,
  file: Blob,
  w: ArtWindow,
  widthPx: number,
  heightPx: number,
  dpi: number,
  hostStream: number,
  progress?: PrintProgress,
): Promise<StreamedPrint> {
  const bytes = new Uint8Array(await file.arrayBuffer())
  withBytes(m, bytes, (ptr, len) => callEngine(m, '_kp_image_svg_print_stream', ptr, len, w.x, w.y, w.w, w.h, widthPx, heightPx, dpi))
  const { stream } = JSON.parse(takeResultText(m)) as { stream: number }
  return pipePrintStream(m, stream, hostStream, progress)
}

export async function svgPrintFile(m: EngineModule, file: Blob, w: ArtWindow, widthPx: number, heightPx: number, dpi: number): Promise<SvgPrint> {
  const bytes = new Uint8Array(await file.arrayBuffer())
  withBytes(m, bytes, (ptr, len) => callEngine(m, '_kp_image_svg_print', ptr, len, w.x, w.y, w.w, w.h, widthPx, heightPx, dpi))
  const out = takeResultBytes(m)
  const cut = out.indexOf(10)
  const head = JSON.parse(new TextDecoder().decode(out.subarray(0, cut))) as { transparent: boolean }
  return { png: out.slice(cut + 1).buffer as ArrayBuffer, transparent: head.transparent }
}

/** The window of an opened SVG's sanitised document drawn at widthPx × heightPx. */
export async function svgWindowRaster(m: EngineModule, file: Blob, w: ArtWindow, widthPx: number, heightPx: number): Promise<RegionImage> {
  const bytes = new Uint8Array(await file.arrayBuffer())
  withBytes(m, bytes, (ptr, len) => callEngine(m, '_kp_image_svg_window', ptr, len, w.x, w.y, w.w, w.h, widthPx, heightPx))
  return { width: widthPx, height: heightPx, data: takeResultBytes(m).buffer as ArrayBuffer }
}

export function analyzeRaster(m: EngineModule, rgba: Uint8Array, width: number, height: number): ImageAnalysis {
  withBytes(m, rgba, (ptr) => callEngine(m, '_kp_image_analyze', ptr, width, height))
  return JSON.parse(takeResultText(m))
}
