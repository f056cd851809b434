// The background-removal recipe: an immutable value holding the masks to multiply (colour removals
// and AI masks), the brush strokes applied after them, the edge settings and an optional denoising.
// Every coordinate and size is relative to the original image. Recipes are compared by identity
// (the same instance), never by content: each operation returns a new recipe, or the same one when
// nothing changed. The engine reads the same fields (engine/cutout/cut_recipe.h).
import type { EngineId, FaceBox } from './engine_ids'

export type NormPoint = Readonly<{ x: number; y: number }>

export type ColorMode = 'connected' | 'global'

export type ColorOp = Readonly<{
  kind: 'color'
  hex: string // "#rrggbb", lower case
  seed: NormPoint
  seeds?: readonly NormPoint[] // only in connected mode with more than one point
  tolerance: number // 0..100
  softness: number // 0..100
  cleanup: number // 0..100
  mode: ColorMode
}>

export type AiOp = Readonly<{
  kind: 'ai'
  prob: Uint8Array // w × h, the model's mask over the whole original image
  w: number
  h: number
  model: EngineId
  matting: boolean // edges refined (masks of the automatic run)
  decision: string // why this engine was chosen, for diagnostics
  face?: FaceBox
}>

export type CutOp = ColorOp | AiOp

export type BrushStroke = Readonly<{
  mode: 'erase' | 'restore'
  size: number // diameter, fraction of the original image's longer side
  hardness: number // 0..1
  opacity: number // 0..1
  pts: readonly number[] // x0, y0, x1, y1, … normalised to the original image
}>

export type RefineSettings = Readonly<{ smooth: number; contract: number; expand: number; defringe: number; strength: number }>
export type EnhanceSettings = Readonly<{ denoise: number; contrast: boolean }>

export type CutRecipe = Readonly<{
  ops: readonly CutOp[]
  strokes: readonly BrushStroke[]
  refine: RefineSettings
  enhance?: EnhanceSettings
}>

export const DEFAULT_REFINE: RefineSettings = Object.freeze({ smooth: 25, contract: 0, expand: 0, defringe: 60, strength: 50 })
export const DEFAULT_ENHANCE: EnhanceSettings = Object.freeze({ denoise: 50, contrast: false })
export const EMPTY_RECIPE: CutRecipe = Object.freeze({ ops: Object.freeze([]), strokes: Object.freeze([]), refine: DEFAULT_REFINE })

export const isEmptyRecipe = (r: CutRecipe): boolean => r.ops.length === 0 && r.strokes.length === 0 && r.enhance == null
/** Whether the recipe cuts anything (masks or strokes), as opposed to only enhancing. */
export const cutsAnything = (r: CutRecipe): boolean => r.ops.length > 0 || r.strokes.length > 0

const make = (r: CutRecipe): CutRecipe => Object.freeze(r)

export function appendOps(r: CutRecipe, ops: readonly CutOp[]): CutRecipe {
  return ops.length === 0 ? r : make({ ...r, ops: Object.freeze([...r.ops, ...ops.map((o) => Object.freeze(o))]) })
}

/** The recipe with its last `count` operations replaced by `ops` (adjusting the last colour group). */
export function replaceLastOps(r: CutRecipe, count: number, ops: readonly CutOp[]): CutRecipe {
  if (count < 0 || count > r.ops.length) throw new Error('replaceLastOps: mais operações do que a receita tem')
  return make({ ...r, ops: Object.freeze([...r.ops.slice(0, r.ops.length - count), ...ops.map((o) => Object.freeze(o))]) })
}

export function appendStroke(r: CutRecipe, stroke: BrushStroke): CutRecipe {
  return make({ ...r, strokes: Object.freeze([...r.strokes, Object.freeze({ ...stroke, pts: Object.freeze([...stroke.pts]) })]) })
}

export function setRefine(r: CutRecipe, change: Partial<RefineSettings>): CutRecipe {
  const refine = { ...r.refine, ...change }
  if ((Object.keys(refine) as (keyof RefineSettings)[]).every((k) => refine[k] === r.refine[k])) return r
  return make({ ...r, refine: Object.freeze(refine) })
}

export function setEnhance(r: CutRecipe, enhance: EnhanceSettings | null): CutRecipe {
  if (enhance == null) {
    if (r.enhance == null) return r
    const { enhance: _dropped, ...rest } = r
    return make(rest)
  }
  if (r.enhance && enhanceKey(r.enhance) === enhanceKey(enhance)) return r
  return make({ ...r, enhance: Object.freeze({ ...enhance }) })
}

/** Two enhancements are the same when both fields are equal. */
export const enhanceKey = (e: EnhanceSettings): string => `${e.denoise}|${e.contrast ? 1 : 0}`

// Identity of operations: a serial number the first time an object is seen, tagged by kind.
const serials = new WeakMap<CutOp, string>()
let nextSerial = 0
export function opIdentity(op: CutOp): string {
  let s = serials.get(op)
  if (s === undefined) serials.set(op, (s = `${op.kind === 'ai' ? 'a' : 'c'}${++nextSerial}`))
  return s
}

const enhancePart = (r: CutRecipe) => (r.enhance ? `|e${enhanceKey(r.enhance)}` : '')

/** Key of a matte: the AI operation's identity, the strength and the enhancement. */
export const matteKey = (r: CutRecipe, op: AiOp): string => `${opIdentity(op)}|s${r.refine.strength}${enhancePart(r)}`

/** Key of the combined mask: the operations' identities in order (the strength when AI is present). */
export function maskKey(r: CutRecipe): string {
  const ai = r.ops.some((o) => o.kind === 'ai')
  return `${r.ops.map(opIdentity).join(',')}${ai ? `|s${r.refine.strength}` : ''}${enhancePart(r)}`
}

/** Key of the refined mask: the mask key with smoothing, contraction and expansion. */
export const refinedKey = (r: CutRecipe): string => `${maskKey(r)}|${r.refine.smooth},${r.refine.contract},${r.refine.expand}`
