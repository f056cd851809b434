// The image worker's client: decode and analyse off the interface thread, or in the page when
// workers are unavailable, switched off, or failed (the same engine code runs either way).
import type { ArtWindow, DecodedImage, ImageAnalysis, ImageReply, ImageRequest, RegionImage, RegionRect, SvgPrint } from '../workers/image_protocol'
import { analyzeRaster, decodeFile, decodeRegion, decodeSvgFile, reduceRaster, svgPrintFile, svgPrintStreamFile, svgWindowRaster } from './image_engine'
import type { PrintProgress, StreamedPrint } from './print_stream'
import { loadEngine } from './module'
import { viaWorkerOrPage as orPage, WorkerCancelled, WorkerClient } from './worker_client'

const client = new WorkerClient<ImageRequest, ImageReply>(
  () => new Worker(new URL('../workers/image.worker.ts', import.meta.url), { type: 'module' }),
  { failed: 'O worker de imagem falhou.', unexpected: 'Resposta inesperada do worker de imagem.' },
)

const viaWorkerOrPage = <T,>(inWorker: () => Promise<T>, inPage: () => Promise<T>) => orPage(inWorker, inPage, 'worker de imagem')

export function decodeImage(file: Blob, side: number): Promise<DecodedImage> {
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'decode', file, side }, 'decoded')).image,
    async () => decodeFile(await loadEngine(), file, side),
  )
}

/** An SVG file through the engine's import; only its sanitised document is drawn. */
export function decodeSvgImage(file: Blob, side: number): Promise<DecodedImage> {
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'svg', file, side }, 'decoded')).image,
    async () => decodeSvgFile(await loadEngine(), file, side),
  )
}

/** Re-reads a region of the original file at up to `side` px (the current image of a crop). The
 *  same `cacheKey` for the same file lets the decoded file stay resident between reads. */
export function readRegion(file: Blob, rect: RegionRect, side: number, cacheKey: string | null): Promise<RegionImage> {
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'region', file, rect, side, cacheKey }, 'region')).image,
    () => decodeRegion(file, rect, side, cacheKey),
  )
}

/** The print PNG of an opened SVG, drawn by the engine from its sanitised document at the print size. */
export function svgPrint(file: Blob, window: ArtWindow, widthPx: number, heightPx: number, dpi: number): Promise<SvgPrint> {
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'svg-print', file, window, widthPx, heightPx, dpi }, 'svg-print')).print,
    async () => svgPrintFile(await loadEngine(), file, window, widthPx, heightPx, dpi),
  )
}

/** The desktop's print of an opened SVG streamed into the host's save stream `hostStream`;
 *  `cancelled` stops it in the page (in the worker, `cancelSvgPrintStream` ends the worker). */
export function svgPrintStream(
  file: Blob,
  window: ArtWindow,
  size: Readonly<{ widthPx: number; heightPx: number; dpi: number }>,
  hostStream: number,
  progress: PrintProgress,
  cancelled: () => boolean,
): Promise<StreamedPrint> {
  const { widthPx, heightPx, dpi } = size
  return viaWorkerOrPage(
    async () => {
      if (cancelled()) throw new WorkerCancelled('cancelado')
      const onReply = (r: ImageReply) => r.type === 'print-progress' && progress(r.rowsDone, r.rows)
      return client.request({ type: 'svg-print-stream', file, window, widthPx, heightPx, dpi, hostStream }, 'svg-print-stream', [], onReply)
    },
    async () =>
      svgPrintStreamFile(await loadEngine(), file, window, widthPx, heightPx, dpi, hostStream, (done, rows) => {
        if (cancelled()) throw new WorkerCancelled('cancelado')
        progress(done, rows)
      }),
  )
}

export const cancelSvgPrintStream = () => client.cancel()

/** A window of an opened SVG drawn by the engine at widthPx × heightPx. */
export function svgWindow(file: Blob, window: ArtWindow, widthPx: number, heightPx: number): Promise<RegionImage> {
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'svg-window', file, window, widthPx, heightPx }, 'region')).image,
    async () => svgWindowRaster(await loadEngine(), file, window, widthPx, heightPx),
  )
}

/** Reduces an RGBA raster made in the page (samples). */
export function reduceImage(rgba: Uint8ClampedArray, width: number, height: number, side: number): Promise<DecodedImage> {
  return viaWorkerOrPage(
    async () => {
      const copy = rgba.slice().buffer // the caller keeps its pixels for the in-page fallback
      return (await client.request({ type: 'reduce', rgba: copy, width, height, side }, 'decoded', [copy])).image
    },
    async () => reduceRaster(await loadEngine(), new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength), width, height, side),
  )
}

export function analyzeImage(rgba: Uint8ClampedArray, width: number, height: number): Promise<ImageAnalysis> {
  return viaWorkerOrPage(
    async () => {
      const copy = rgba.slice().buffer
      return (await client.request({ type: 'analyze', rgba: copy, width, height }, 'analyzed', [copy])).analysis
    },
    async () => analyzeRaster(await loadEngine(), new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength), width, height),
  )
}
