// The background-removal tool's committed record: its recipe and whether it is applied. Recipes are
// compared by identity (the same committed instance), never by content. The stored recipe is checked
// for its shape only; the removal recipe's own validator takes this place when its tool is built.
import { isObject } from '../document/stored'
import type { ToolRecord } from './tool_record'

/** Background-removal recipe: operations, brush strokes, refinement and optional denoise. */
export type CutRecipe = Readonly<{
  ops: readonly unknown[]
  strokes: readonly unknown[]
  refine: unknown
  enhance?: unknown
}>
export const EMPTY_RECIPE: CutRecipe = Object.freeze({ ops: Object.freeze([]), strokes: Object.freeze([]), refine: null })
export const isEmptyRecipe = (r: CutRecipe) => r.ops.length === 0 && r.strokes.length === 0 && r.enhance == null

export type CutState = Readonly<{ recipe: CutRecipe; applied: boolean }>
export const NO_CUT: CutState = Object.freeze({ recipe: EMPTY_RECIPE, applied: false })

/** Restored recipes are interned by content, so a reload gives the same instance for the same
 *  recipe and versions compared by identity never duplicate after reopening. */
const interned = new Map<string, CutRecipe>()
function internRecipe(r: CutRecipe): CutRecipe {
  const key = JSON.stringify(r)
  const known = interned.get(key)
  if (known) return known
  const frozen = Object.freeze({ ...r })
  interned.set(key, frozen)
  return frozen
}

function readRecipe(v: unknown): CutRecipe {
  if (!isObject(v) || !Array.isArray(v.ops) || !Array.isArray(v.strokes) || !isObject(v.refine)) return EMPTY_RECIPE
  if (v.ops.length === 0 && v.strokes.length === 0 && v.enhance == null) return EMPTY_RECIPE
  return internRecipe({ ops: v.ops, strokes: v.strokes, refine: v.refine, ...(v.enhance != null ? { enhance: v.enhance } : {}) })
}

export const cutRecord: ToolRecord<CutState> = Object.freeze({
  tool: 'fundo',
  storedAs: 'cut',
  empty: NO_CUT,
  validate: (v) => (isObject(v) ? { recipe: readRecipe(v.recipe), applied: v.applied === true } : null),
  equal: (a, b) => a.applied === b.applied && (!a.applied || a.recipe === b.recipe),
  label: (c) => (c.applied ? 'Sem fundo' : null),
  labelOrder: 1,
})
