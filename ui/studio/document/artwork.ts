// The document model of one artwork: plain immutable records. The original file is never changed;
// each tool's edit is a committed record (../tools/tool_record.ts) kept on top of it.
import type { HalftoneSettings } from '../../halftone/settings'
import type { Committed } from '../tools/tool_record'
import type { CropFrame } from './crop_frame'

/** The committed state of an artwork (also the `state` of saved projects and sessions): the live
 *  settings and every tool's committed record. */
export type ArtworkState = Readonly<{ cfg: HalftoneSettings; records: Committed }>

/** RGBA pixels, 8 bits per channel, not premultiplied (as canvases hand them out). */
export type RasterImage = Readonly<{ width: number; height: number; data: Uint8ClampedArray }>

export type WorkImage = Readonly<{
  canvas: RasterImage // the file reduced so its longer side is at most 2048 px
  levels: readonly RasterImage[] // canvas and its halvings
  native: Readonly<{ w: number; h: number }>
  aspect: number // native height ÷ native width
  name: string
  file: File | null // none for the built-in samples
  sample: boolean
  key: number // load key: a new one on every load
}>

/** Printed height in cm: width × artwork aspect (of the cropped region when a frame is in force). */
export function printedHeightCm(widthCm: number, image: WorkImage, frame: CropFrame | null): number {
  const aspect = frame ? (frame.h / frame.w) * image.aspect : image.aspect
  return widthCm * aspect
}
