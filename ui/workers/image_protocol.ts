// Messages of the image worker: decoding (raster files, and SVG files through the engine's import)
// to the working raster with its levels, and analysis.
import type { ErrorReply } from '../engine/worker_client'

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

/** The header facts of a file, read by the engine before decoding. */
export type ImageHeader = { format: 'png' | 'jpeg' | 'webp' | 'gif'; width: number; height: number; orientation?: number }

export type Level = { w: number; h: number; data: ArrayBuffer }
export type DecodedImage = { native: { w: number; h: number }; width: number; height: number; levels: Level[] }

/** A region of the original file, re-read at up to `side` px on its longer side. */
export type RegionImage = { width: number; height: number; data: ArrayBuffer }
export type RegionRect = { left: number; top: number; width: number; height: number } // native pixels
/** A window of an artwork in fractions of its width and height (the whole: 0, 0, 1, 1). */
export type ArtWindow = { x: number; y: number; w: number; h: number }
/** The print file of an opened SVG drawn from its document, and whether any pixel is not opaque. */
export type SvgPrint = { png: ArrayBuffer; transparent: boolean }

export type ImageRequest =
  | { type: 'decode'; id: number; file: Blob; side: number }
  | { type: 'svg'; id: number; file: Blob; side: number }
  | { type: 'reduce'; id: number; rgba: ArrayBuffer; width: number; height: number; side: number }
  | { type: 'analyze'; id: number; rgba: ArrayBuffer; width: number; height: number }
  | { type: 'region'; id: number; file: Blob; rect: RegionRect; side: number; cacheKey: string | null }
  | { type: 'svg-print'; id: number; file: Blob; window: ArtWindow; widthPx: number; heightPx: number; dpi: number }
  | { type: 'svg-window'; id: number; file: Blob; window: ArtWindow; widthPx: number; heightPx: number }
  // the desktop's print of an opened SVG sent piece by piece to the host's save stream, with progress replies
  | { type: 'svg-print-stream'; id: number; file: Blob; window: ArtWindow; widthPx: number; heightPx: number; dpi: number; hostStream: number }

export type ImageReply =
  | { type: 'decoded'; id: number; image: DecodedImage }
  | { type: 'analyzed'; id: number; analysis: ImageAnalysis }
  | { type: 'region'; id: number; image: RegionImage }
  | { type: 'svg-print'; id: number; print: SvgPrint }
  | { type: 'print-progress'; id: number; rowsDone: number; rows: number }
  | { type: 'svg-print-stream'; id: number; bytes: number; transparent: boolean }
  | ErrorReply

export const levelBuffers = (image: DecodedImage): ArrayBuffer[] => image.levels.map((l) => l.data)
