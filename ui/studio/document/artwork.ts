// The document model of one artwork: plain immutable records. The original file is never changed;
// each edit is a recipe (removal), a frame (crop) or a settings record (halftone) kept on top of it.
import type { HalftoneSettings } from '../../halftone/settings'
import type { CropFrame } from './crop_frame'

export type StageId = 'imagem' | 'fundo' | 'recorte' | 'halftone' | 'vetorizar' | 'camiseta' | 'gang' | 'silk'
export const STAGE_IDS: readonly StageId[] = ['imagem', 'fundo', 'recorte', 'halftone', 'vetorizar', 'camiseta', 'gang', 'silk']

/** Background-removal recipe. Compared by identity: the same committed instance, never by content. */
export type CutRecipe = Readonly<{
  ops: readonly unknown[]
  strokes: readonly unknown[]
  refine: unknown
  enhance?: unknown
}>
export const EMPTY_RECIPE: CutRecipe = Object.freeze({ ops: Object.freeze([]), strokes: Object.freeze([]), refine: null })
export const isEmptyRecipe = (r: CutRecipe) => r.ops.length === 0 && r.strokes.length === 0 && r.enhance == null

export type CutState = Readonly<{ recipe: CutRecipe; applied: boolean }>
export type HalftoneState = Readonly<{ applied: boolean; cfg: HalftoneSettings }>
export const NO_CUT: CutState = Object.freeze({ recipe: EMPTY_RECIPE, applied: false })

/** The committed state of an artwork (also the `state` of saved projects and sessions). */
export type ArtworkState = Readonly<{ cfg: HalftoneSettings; cut: CutState; frame: CropFrame | null; ht: HalftoneState }>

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
