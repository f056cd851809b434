// The background-removal tool's committed record: its recipe and whether it is applied. Recipes are
// compared by identity (the same committed instance), never by content. A stored recipe goes through
// the recipe's own validator (bad operations dropped, numbers clamped).
import { EMPTY_RECIPE, type CutRecipe } from '../../cutout/recipe'
import { readCutRecipe } from '../../cutout/recipe_read'
import { digestJson, isObject } from '../document/stored'
import type { ToolRecord } from './tool_record'

export { EMPTY_RECIPE, isEmptyRecipe, type CutRecipe } from '../../cutout/recipe'

export type CutState = Readonly<{ recipe: CutRecipe; applied: boolean }>
export const NO_CUT: CutState = Object.freeze({ recipe: EMPTY_RECIPE, applied: false })

/** Restored recipes are interned by content, so a reload gives the same instance for the same
 *  recipe and versions compared by identity never duplicate after reopening. */
const interned = new Map<string, CutRecipe>()
function internRecipe(r: CutRecipe): CutRecipe {
  const key = digestJson(r) // masks by digest
  const known = interned.get(key)
  if (known) return known
  interned.set(key, r)
  return r
}

function readRecipe(v: unknown): CutRecipe {
  const recipe = readCutRecipe(v)
  return recipe === null || recipe === EMPTY_RECIPE ? EMPTY_RECIPE : internRecipe(recipe)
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
